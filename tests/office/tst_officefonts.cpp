// The faces that stand in for Windows fonts in tessaly-office's pages: through the real server,
// read from the fonts each exported page embeds.

#include "office/client/OfficeServer.h"
#include "tests/office/DocxFixtures.h"
#include "tests/office/OfficeTestKit.h"
#include "tests/office/WordCallSequence.h"

#include <QTemporaryDir>
#include <QTest>

using namespace automation;

// Qt Test runs these slots in the order they are declared, initTestCase first and cleanupTestCase
// last, and runs a test once for each row of the _data function that shares its name. The tests
// share one TestServers, so documents from different rows and tests follow one another through it.
// The usual path is a docx built in memory, written to m_documents, converted by
// convertThroughWord into one PDF per page, and then judged by pageFonts, by the number of pages
// or by the ink on the page.
class OfficeFontsTest : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so m_servers goes before the two folders that its
    // servers and their documents may still be using. Keep the folders declared above it.
    QTemporaryDir m_privateTemp;
    QTemporaryDir m_documents;
    office_test::TestServers m_servers;

    // How many pixels of the page, drawn at 1200 pixels wide, carry ink.
    static int darkPixels(const QByteArray& pdf) {
        // The count goes by alpha, not colour: QPdfDocument renders onto a transparent image, so
        // paper has alpha 0 and a glyph's edge pixels have partial alpha. A pixel counts once it
        // is just over half covered. The size has A4's proportions, 1697 / 1200 being about 1.414.
        // Bytes that hold no page give a null image of height 0, and so a count of 0.
        office_test::LoadedPdf loaded(pdf);
        const QImage page = loaded.document.render(0, QSize(1200, 1697));
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += qAlpha(page.pixel(x, y)) > 128;
        return dark;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_privateTemp.isValid());
        // TMPDIR has to be set before renew(), because a process gets its environment when it
        // starts; a server started earlier would keep the old folder.
        qputenv("TMPDIR", QFile::encodeName(m_privateTemp.path()));
        m_servers.renew();
    }

    void cleanupTestCase() { m_servers.end(); }

    void windowsFontsGetTheirStandIns_data() {
        // The column names and types must match the QFETCH lines of the test. A plain string
        // literal in a row becomes a QString, so it fits these columns without QStringLiteral.
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("face");
        const QString chinese = QStringLiteral("中文字体替换测试");
        const QString japanese = QStringLiteral("日本語の書体");
        const QString latin = QStringLiteral("Quick brown fox");
        // A font known by a Chinese and an English name has a row for each, since a document may
        // carry either one; both must lead to the same face.
        QTest::newRow("宋体") << "宋体" << chinese << "NotoSerifCJKsc";
        QTest::newRow("SimSun") << "SimSun" << chinese << "NotoSerifCJKsc";
        QTest::newRow("新宋体") << "新宋体" << chinese << "NotoSerifCJKsc";
        QTest::newRow("NSimSun") << "NSimSun" << chinese << "NotoSerifCJKsc";
        QTest::newRow("黑体") << "黑体" << chinese << "NotoSansCJKsc";
        QTest::newRow("SimHei") << "SimHei" << chinese << "NotoSansCJKsc";
        QTest::newRow("微软雅黑") << "微软雅黑" << chinese << "DroidSansFallback";
        QTest::newRow("Microsoft YaHei") << "Microsoft YaHei" << chinese << "DroidSansFallback";
        QTest::newRow("楷体") << "楷体" << chinese << "UKaiCN";
        QTest::newRow("KaiTi") << "KaiTi" << chinese << "UKaiCN";
        QTest::newRow("仿宋") << "仿宋" << chinese << "UKaiCN";
        QTest::newRow("FangSong") << "FangSong" << chinese << "UKaiCN";
        QTest::newRow("仿宋_GB2312") << "仿宋_GB2312" << chinese << "UKaiCN";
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
        QTest::newRow("Lucida Console") << "Lucida Console" << latin << "LiberationMono";
        QTest::newRow("Consolas") << "Consolas" << latin << "LiberationMono";
        // Monospace fonts the map does not name, known by their names.
        QTest::newRow("… Mono") << "Ubuntu Mono" << latin << "LiberationMono";
        QTest::newRow("Courier …") << "Courier 10 Pitch" << latin << "LiberationMono";
        QTest::newRow("… Typewriter") << "American Typewriter" << latin << "LiberationMono";
        QTest::newRow("…consol…") << "Inconsolata" << latin << "LiberationMono";
        QTest::newRow("… Code …") << "Source Code Pro" << latin << "LiberationMono";
        // The counterpart to the rows above: "Mono" at the start of a longer word does not make a
        // font monospace. A plain search for "Mono" in the name would wrongly give this one
        // LiberationMono.
        QTest::newRow("Monotype …") << "Monotype Corsiva" << latin << "LiberationSerif";
    }

    void windowsFontsGetTheirStandIns() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        QFETCH(QString, face);
        // The rows overwrite one file, which works because Qt Test runs them one after another.
        const QString path = m_documents.filePath(QStringLiteral("font.docx"));
        QVERIFY(fixtures::writeFile(path, fixtures::textInFont(font, text)));
        const ConvertedDocument converted = convertThroughWord(path);
        // Checked before the fonts, so that a failed conversion is reported by its own code and
        // not as a missing face.
        QCOMPARE(converted.failure, S_OK);
        // value(0) gives empty bytes when there are no pages, where an index would be out of
        // range. The names are compared from their first letter, so pageFonts has to give them
        // without the subset tag, six letters and a plus sign, that PDF puts before the name of a
        // partly embedded font.
        const QStringList fonts = office_test::pageFonts(converted.pages.value(0));
        // One matching face is enough here, as the page may embed others beside it. The match is
        // by prefix, so a style suffix such as "-Regular" does not matter. A failure lists the
        // faces that were found.
        bool found = false;
        for (const QString& used : fonts)
            found = found || used.startsWith(face);
        QVERIFY2(found, qPrintable(fonts.join(QStringLiteral(", "))));
    }

    // A font the machine lacks and the map does not name falls back by its class, as the
    // document's font table describes it, and Chinese text to the Noto CJK faces.
    void unnamedFontsFallBackByClass_data() {
        // The family and pitch columns hold the words a docx font table uses: swiss for sans
        // serif, roman for serif, modern for monospace, and fixed or variable for the pitch.
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("pitch");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("face");
        const QString latin = QStringLiteral("Quick brown fox");
        QTest::newRow("sans, Cyrillic")
            << "PragmaticaWINCTT"
            << "swiss"
            << "variable"
            << "ru-RU" << QStringLiteral("Съешь же ещё этих мягких булок") << "LiberationSans";
        QTest::newRow("sans, Latin") << "Frutiger Next Pro"
                                     << "swiss"
                                     << "variable"
                                     << "en-US" << latin << "LiberationSans";
        QTest::newRow("serif") << "Book Antiqua"
                               << "roman"
                               << "variable"
                               << "en-US" << latin << "LiberationSerif";
        QTest::newRow("monospace") << "Lucida Console"
                                   << "modern"
                                   << "fixed"
                                   << "en-US" << latin << "LiberationMono";
        // Fixed-pitch for the document only, not by its name.
        QTest::newRow("monospace, declared only") << "Prestige Elite"
                                                  << "modern"
                                                  << "fixed"
                                                  << "en-US" << latin << "LiberationMono";
        // Chinese fonts are fixed-pitch for their full-width characters.
        QTest::newRow("Chinese, fixed-pitch")
            << "方正黑体_GBK"
            << "modern"
            << "fixed"
            << "zh-CN" << QStringLiteral("中文字体替换测试") << "NotoSansCJKsc";
        // This font declares neither a class nor a fixed pitch, and the one above declares both,
        // yet the two expect the same face: for Chinese text the declared class must not lead to a
        // Latin monospace face.
        QTest::newRow("Chinese") << "方正小标宋简体"
                                 << "auto"
                                 << "variable"
                                 << "zh-CN" << QStringLiteral("中文字体替换测试")
                                 << "NotoSansCJKsc";
    }
    void unnamedFontsFallBackByClass() {
        QFETCH(QString, font);
        QFETCH(QString, family);
        QFETCH(QString, pitch);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, face);
        const QString path = m_documents.filePath(QStringLiteral("class.docx"));
        QVERIFY(fixtures::writeFile(
            path, fixtures::textInDescribedFont(font, family, pitch, language, text)));
        const ConvertedDocument converted = convertThroughWord(path);
        QCOMPARE(converted.failure, S_OK);
        const QStringList fonts = office_test::pageFonts(converted.pages.value(0));
        // Exactly one font means that no character was patched in from another face. It also makes
        // the index on the next line valid, since QCOMPARE leaves the test when it fails.
        QCOMPARE(fonts.size(), 1);
        QVERIFY2(fonts[0].startsWith(face), qPrintable(fonts.join(QStringLiteral(", "))));
    }

    // A Word 97 document's font table declares a font's pitch and family too.
    void word97MonospaceFallsBackByItsFontTable() {
        // The macro must expand to a quoted folder name, since the compiler joins it to the
        // literal beside it. This document is a ready-made binary file, not one built by the
        // fixture functions.
        const ConvertedDocument converted =
            convertThroughWord(QStringLiteral(TESSALY_OFFICE_FIXTURES "/declared-monospace.doc"));
        QCOMPARE(converted.failure, S_OK);
        const QStringList fonts = office_test::pageFonts(converted.pages.value(0));
        QVERIFY2(fonts.size() == 1 && fonts[0].startsWith(QStringLiteral("LiberationMono")),
                 qPrintable(fonts.join(QStringLiteral(", "))));
    }

    // What one document's font table declares changes no other document's pages.
    void monospaceDeclarationStaysWithItsDocument() {
        // The same font and text go through three times: declared monospace, undeclared, then
        // declared again. The second pass fails if the first declaration lingers, and the third
        // fails if the undeclared document left its serif choice behind.
        const QString font = QStringLiteral("Prestige Elite");
        const QString text = QStringLiteral("Quick brown fox");
        const auto face = [&](const QByteArray& bytes) {
            const QString path = m_documents.filePath(QStringLiteral("declared.docx"));
            // QVERIFY returns without a value, so it cannot be used in a lambda that returns a
            // string. The text returned instead begins with no face's name, so the caller's
            // startsWith check fails and a message can show it.
            if (!fixtures::writeFile(path, bytes))
                return QStringLiteral("not written");
            return office_test::pageFonts(convertThroughWord(path).pages.value(0))
                .join(QStringLiteral(", "));
        };
        const QByteArray declared = fixtures::textInDescribedFont(
            font, QStringLiteral("modern"), QStringLiteral("fixed"), QStringLiteral("en-US"), text);
        QVERIFY2(face(declared).startsWith(QStringLiteral("LiberationMono")),
                 qPrintable(face(declared)));
        // Without a declaration nothing in the name "Prestige Elite" marks it as monospace, so it
        // gets the serif face. That makes it a fitting font for this test: the declaration alone
        // decides.
        const QString undeclared = face(fixtures::textInFont(font, text));
        QVERIFY2(undeclared.startsWith(QStringLiteral("LiberationSerif")), qPrintable(undeclared));
        QVERIFY2(face(declared).startsWith(QStringLiteral("LiberationMono")),
                 qPrintable(face(declared)));
    }

    // Lines of Microsoft YaHei text break onto pages where Word breaks them: 10.5-point lines
    // 1.32 em apart, 50 of them in the 698 points between A4's one-inch margins.
    void yaHeiLinesKeepTheirPages_data() {
        // A line is 10.5 × 1.32 = 13.86 points high, so 48 lines take about 665 points and fit in
        // 698, while 52 take about 721 and run over. Two lines to spare on either side of 50 mean
        // the rows pass for line heights from about 1.28 to 1.38 em; a face with taller or shorter
        // lines moves a page break and fails.
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("微软雅黑, 48 lines") << "微软雅黑" << 48 << 1;
        QTest::newRow("Microsoft YaHei, 48 lines") << "Microsoft YaHei" << 48 << 1;
        QTest::newRow("微软雅黑, 52 lines") << "微软雅黑" << 52 << 2;
    }
    void yaHeiLinesKeepTheirPages() {
        QFETCH(QString, font);
        QFETCH(int, lines);
        QFETCH(int, pages);
        QString body;
        // Each paragraph must stay on one line for the sum to hold: at most 21 characters of 10.5
        // points are about 221 points, against some 451 between the margins. The size is in
        // half-points, so 21 means 10.5, and a line value of 240 with the auto rule is single
        // spacing. The font is named for ascii and hAnsi as well as eastAsia, so that the digits
        // do not bring in a font with another line height. The first arg() fills all three %1
        // places, the second fills %2.
        for (int line = 1; line <= lines; ++line)
            body +=
                QStringLiteral(R"(<w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" )"
                               R"(w:lineRule="auto"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="%1" )"
                               R"(w:hAnsi="%1" w:eastAsia="%1"/><w:sz w:val="21"/></w:rPr>)"
                               R"(<w:t>第%2行：负责“项目”的设计、开发与测试。</w:t></w:r></w:p>)")
                    .arg(font)
                    .arg(line);
        // The page is spelled out so that the count does not hang on default settings. Lengths are
        // in twentieths of a point: 16838 is 841.9 points, and two margins of 1440, or 72 points
        // each, leave 697.9. The section properties have to be the last element of the body.
        body += QStringLiteral(
            R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" )"
            R"(w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>)"
            R"(</w:sectPr>)");
        const QString path = m_documents.filePath(QStringLiteral("yahei.docx"));
        QVERIFY(fixtures::writeFile(path, fixtures::docx(body)));
        const ConvertedDocument converted = convertThroughWord(path);
        QCOMPARE(converted.failure, S_OK);
        QCOMPARE(converted.pages.size(), pages);
    }

    // Simplified characters that Traditional Chinese faces lack come from the same face as the
    // rest of the line.
    void fangSongCoversSimplifiedChinese() {
        const QString path = m_documents.filePath(QStringLiteral("fangsong.docx"));
        QVERIFY(fixtures::writeFile(
            path,
            fixtures::textInFont(QStringLiteral("仿宋_GB2312"),
                                 QStringLiteral("中华人民共和国成立于一九四九年，岁月如歌"))));
        const ConvertedDocument converted = convertThroughWord(path);
        QCOMPARE(converted.failure, S_OK);
        const QStringList fonts = office_test::pageFonts(converted.pages.value(0));
        // A character missing from the chosen face would bring in a second font, so the single
        // entry is what proves that the whole line comes from one face.
        QCOMPARE(fonts.size(), 1);
        QVERIFY2(fonts[0].startsWith(QStringLiteral("UKaiCN")), qPrintable(fonts[0]));
    }

    // A stand-in with a bold face of its own uses it for bold text.
    void boldTakesTheStandInsOwnBold_data() {
        // Here the face is the full name of the bold font, suffix included, because the test
        // compares whole names.
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("face");
        QTest::newRow("Calibri") << "Calibri"
                                 << "Carlito-Bold";
        QTest::newRow("Arial") << "Arial"
                               << "LiberationSans-Bold";
        QTest::newRow("宋体") << "宋体"
                              << "NotoSerifCJKsc-Bold";
    }
    void boldTakesTheStandInsOwnBold() {
        QFETCH(QString, font);
        QFETCH(QString, face);
        const QString path = m_documents.filePath(QStringLiteral("bold.docx"));
        QVERIFY(fixtures::writeFile(path,
                                    fixtures::textInFont(font, QStringLiteral("Bold 加粗"), true)));
        const ConvertedDocument converted = convertThroughWord(path);
        QCOMPARE(converted.failure, S_OK);
        const QStringList fonts = office_test::pageFonts(converted.pages.value(0));
        // The text mixes Latin and Chinese, so the page may embed a second font; the test
        // therefore looks for the bold face among them and does not count. A regular "Carlito"
        // would not pass for "Carlito-Bold".
        QVERIFY2(fonts.contains(face), qPrintable(fonts.join(QStringLiteral(", "))));
    }

    // Symbols that Word keeps in the symbol fonts' private-use code points are drawn, from
    // OpenSymbol.
    void symbolFontsDrawTheirSymbols_data() {
        // These code points are 0xF000 plus the character's place in the symbol font: U+F061 is
        // 0x61, the letter a, which Symbol draws as alpha.
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("Symbol, bullet") << "Symbol" << QStringLiteral("\uF0B7");
        QTest::newRow("Symbol, alpha") << "Symbol" << QStringLiteral("\uF061");
        QTest::newRow("Wingdings, tick") << "Wingdings" << QStringLiteral("\uF0FC");
        QTest::newRow("Wingdings, smile") << "Wingdings" << QStringLiteral("\uF04A");
        QTest::newRow("Wingdings 2, tick") << "Wingdings 2" << QStringLiteral("\uF050");
        QTest::newRow("Wingdings 3, arrow") << "Wingdings 3" << QStringLiteral("\uF0C4");
        QTest::newRow("Webdings, play") << "Webdings" << QStringLiteral("\uF034");
    }
    void symbolFontsDrawTheirSymbols() {
        QFETCH(QString, font);
        QFETCH(QString, symbol);
        const QString path = m_documents.filePath(QStringLiteral("symbol.docx"));
        QVERIFY(fixtures::writeFile(path, fixtures::textInFont(font, symbol)));
        const ConvertedDocument converted = convertThroughWord(path);
        QCOMPARE(converted.failure, S_OK);
        const QStringList fonts = office_test::pageFonts(converted.pages.value(0));
        QVERIFY2(fonts.size() == 1 && fonts[0].startsWith(QStringLiteral("OpenSymbol")),
                 qPrintable(fonts.join(QStringLiteral(", "))));
        // An embedded font does not prove that anything was drawn, since a missing glyph can come
        // out blank. The ink shows that the symbol is really on the page.
        QVERIFY(darkPixels(converted.pages.value(0)) > 20);
    }

    // A face without a true bold of its own is emboldened for bold text: the same words in
    // bold carry clearly more ink. (Wine's bold Tahoma has bold widths, not bold strokes.)
    void boldIsSynthesisedWhereTheFaceHasNone_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("text");
        const QString chinese = QStringLiteral("标题加粗显示测试");
        QTest::newRow("楷体") << "楷体" << chinese;
        QTest::newRow("仿宋") << "仿宋" << chinese;
        QTest::newRow("微软雅黑") << "微软雅黑" << chinese;
        QTest::newRow("MS Mincho") << "MS Mincho" << QStringLiteral("日本語の見出し");
        QTest::newRow("Garamond") << "Garamond" << QStringLiteral("Headings");
        QTest::newRow("Tahoma") << "Tahoma" << QStringLiteral("Headings");
    }
    void boldIsSynthesisedWhereTheFaceHasNone() {
        QFETCH(QString, font);
        QFETCH(QString, text);
        // Gives the ink of the text in one weight, or -1 when the document cannot be written. The
        // two weights differ in nothing but the bold flag, so the counts can be compared.
        const auto ink = [&](bool bold) {
            const QString path = m_documents.filePath(bold ? QStringLiteral("bold.docx")
                                                           : QStringLiteral("regular.docx"));
            if (!fixtures::writeFile(path, fixtures::textInFont(font, text, bold)))
                return -1;
            return darkPixels(convertThroughWord(path).pages.value(0));
        };
        const int regular = ink(false);
        const int bold = ink(true);
        // This must come before the comparison: with -1 for regular the limit below would be -1
        // too, and a blank bold page with 0 dark pixels would pass.
        QVERIFY(regular > 0);
        // Bold needs more than a quarter extra ink: for 1000 dark pixels the limit is 1250, so
        // 1251 passes. The multiplication has to come first, as 5 / 4 alone is 1 in whole numbers.
        QVERIFY2(bold > regular * 5 / 4,
                 qPrintable(QStringLiteral("%1 against %2").arg(bold).arg(regular)));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the class it refers to.
QTEST_MAIN(OfficeFontsTest)
#include "tst_officefonts.moc"
