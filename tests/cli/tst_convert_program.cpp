// tessaly-convert as a user runs it, with the real office server.
#include "DocxFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString standardError;
};

Run runConvert(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TESSALY_CONVERT_PATH), arguments);
    if (!process.waitForFinished(300000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// Every file under `folder` with a digest of its bytes.
QMap<QString, QByteArray> picturesUnder(const QString& folder) {
    QMap<QString, QByteArray> pictures;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        pictures.insert(QDir(folder).relativeFilePath(file.fileName()),
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return pictures;
}

} // namespace

class ConvertProgramTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir work;
    QString twoPages;
    QString landscape;

private slots:
    void initTestCase() {
        twoPages = work.filePath("两页 report.docx");
        landscape = work.filePath("Wide.DOCX");
        QVERIFY(fixtures::writeFile(twoPages, fixtures::portraitPages(2)));
        QVERIFY(fixtures::writeFile(landscape, fixtures::landscapeThenPortrait()));
    }

    void convertsDocumentsIntoFoldersOfTheirNames() {
        QTemporaryDir out;
        const Run run =
            runConvert({"-f", "png", "-s", "small", "-o", out.path(), twoPages, landscape});
        QCOMPARE(run.exitCode, 0);
        const QStringList names = picturesUnder(out.path()).keys();
        QCOMPARE(names, (QStringList{"Wide/1.png", "Wide/2.png", "两页 report/1.png",
                                     "两页 report/2.png"}));
        QCOMPARE(QImage(out.filePath("两页 report/1.png")).size(), QSize(840, 1188));
        // The orientation at the start of the document sizes every page.
        QCOMPARE(QImage(out.filePath("Wide/2.png")).size(), QSize(1188, 840));
        QVERIFY2(!run.standardError.contains("failed"), qPrintable(run.standardError));
    }

    void twoJobsWriteTheSamePicturesAsOne() {
        QTemporaryDir one;
        QTemporaryDir two;
        QCOMPARE(runConvert({"-s", "small", "-o", one.path(), twoPages, landscape}).exitCode, 0);
        QCOMPARE(
            runConvert({"-s", "small", "-j", "2", "-o", two.path(), twoPages, landscape}).exitCode,
            0);
        const auto pictures = picturesUnder(one.path());
        QCOMPARE(pictures.size(), 4);
        QCOMPARE(picturesUnder(two.path()), pictures);
    }

    void aFailedDocumentIsListedAndTheOthersConvert() {
        QTemporaryDir out;
        const QString empty = work.filePath("empty.docx");
        QVERIFY(fixtures::writeFile(empty, {}));
        const Run run = runConvert({"-s", "small", "-o", out.path(), empty, twoPages});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.standardError.contains("Not converted:\n  " + empty));
        QCOMPARE(picturesUnder(out.path()).keys(),
                 (QStringList{"两页 report/1.jpg", "两页 report/2.jpg"}));
    }

    void usageErrorsConvertNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--fast"};
        QTest::newRow("unknown format") << QStringList{"-f", "tiff"};
        QTest::newRow("unknown size") << QStringList{"--size", "tiny"};
        QTest::newRow("missing output folder") << QStringList{"-o", "/nonexistent/folder"};
    }
    void usageErrorsConvertNothing() {
        QFETCH(QStringList, arguments);
        QTemporaryDir out;
        QDir::setCurrent(out.path());
        const Run run = runConvert(arguments << twoPages);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.standardError.contains("--help"));
        QVERIFY(QDir(out.path()).isEmpty());
        QCOMPARE(runConvert({}).exitCode, 2);
    }

    void versionAndHelp() {
        QProcess process;
        process.start(QStringLiteral(TESSALY_CONVERT_PATH), {"--version"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput().trimmed(), QByteArray("Tessaly V8.2"));
    }
};

QTEST_GUILESS_MAIN(ConvertProgramTest)
#include "tst_convert_program.moc"
