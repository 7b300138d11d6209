// The faces that stand in for Windows fonts in tessaly-office's pages: through the real server,
// read from the fonts each exported page embeds.

#include "DocxFixtures.h"
#include "OfficeTestKit.h"
#include "WordCallSequence.h"

#include <OfficeServer.h>

#include <QTemporaryDir>
#include <QTest>

using namespace automation;

class OfficeFontsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_privateTemp;
    QTemporaryDir m_documents;

private slots:
    void initTestCase() {
        QVERIFY(m_privateTemp.isValid());
        qputenv("TMPDIR", QFile::encodeName(m_privateTemp.path()));
        office::registerOfficeServer();
    }

    void cleanupTestCase() { office::endThreadOfficeServer(); }

    void windowsFontsGetTheirStandIns_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("face");
        const QString chinese = QStringLiteral("中文字体替换测试");
        const QString japanese = QStringLiteral("日本語の書体");
        const QString latin = QStringLiteral("Quick brown fox");
        QTest::newRow("宋体") << "宋体" << chinese << "NotoSerifCJKsc";
        QTest::newRow("SimSun") << "SimSun" << chinese << "NotoSerifCJKsc";
        QTest::newRow("新宋体") << "新宋体" << chinese << "NotoSerifCJKsc";
        QTest::newRow("NSimSun") << "NSimSun" << chinese << "NotoSerifCJKsc";
        QTest::newRow("黑体") << "黑体" << chinese << "NotoSansCJKsc";
        QTest::newRow("SimHei") << "SimHei" << chinese << "NotoSansCJKsc";
        QTest::newRow("微软雅黑") << "微软雅黑" << chinese << "NotoSansCJKsc";
        QTest::newRow("Microsoft YaHei") << "Microsoft YaHei" << chinese << "NotoSansCJKsc";
        QTest::newRow("楷体") << "楷体" << chinese << "UKaiCN";
        QTest::newRow("KaiTi") << "KaiTi" << chinese << "UKaiCN";
        QTest::newRow("仿宋") << "仿宋" << chinese << "cwTeXFangSong";
        QTest::newRow("FangSong") << "FangSong" << chinese << "cwTeXFangSong";
        QTest::newRow("MS Mincho") << "MS Mincho" << japanese << "IPAMincho";
        QTest::newRow("MS Gothic") << "MS Gothic" << japanese << "IPAGothic";
        QTest::newRow("Tahoma") << "Tahoma" << latin << "WineTahoma";
        QTest::newRow("Arial") << "Arial" << latin << "LiberationSans";
        QTest::newRow("Arial Narrow") << "Arial Narrow" << latin << "LiberationSansNarrow";
        QTest::newRow("Times New Roman") << "Times New Roman" << latin << "LiberationSerif";
        QTest::newRow("Courier New") << "Courier New" << latin << "LiberationMono";
        QTest::newRow("Calibri") << "Calibri" << latin << "Carlito";
        QTest::newRow("Cambria") << "Cambria" << latin << "Caladea";
        QTest::newRow("Segoe UI") << "Segoe UI" << latin << "OpenSans";
        QTest::newRow("Trebuchet MS") << "Trebuchet MS" << latin << "OpenSans";
        QTest::newRow("Century Gothic") << "Century Gothic" << latin << "URWGothic";
        QTest::newRow("Garamond") << "Garamond" << latin << "EBGaramond";
        QTest::newRow("Verdana") << "Verdana" << latin << "DejaVuSans";
        QTest::newRow("Georgia") << "Georgia" << latin << "DejaVuSerif";
    }

    void windowsFontsGetTheirStandIns() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        QFETCH(QString, face);
        const QString path = m_documents.filePath(QStringLiteral("font.docx"));
        QVERIFY(fixtures::writeFile(path, fixtures::textInFont(font, text)));
        const ConvertedDocument converted = convertThroughWord(path);
        QCOMPARE(converted.failure, S_OK);
        const QStringList fonts = office_test::pageFonts(converted.pages.value(0));
        bool found = false;
        for (const QString& used : fonts)
            found = found || used.startsWith(face);
        QVERIFY2(found, qPrintable(fonts.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(OfficeFontsTest)
#include "tst_officefonts.moc"
