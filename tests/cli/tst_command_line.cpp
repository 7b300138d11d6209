#include "ConvertOptions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class CommandLineTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir work;

    ParsedCommandLine parse(QStringList arguments) {
        arguments.prepend("tessaly-convert");
        return parseCommandLine(arguments, work.path());
    }

private slots:
    void initTestCase() { QVERIFY(QDir(work.path()).mkdir("out")); }

    void defaultsAreMediumJpgHereAsManyJobsAsTheMachineAllows() {
        const ParsedCommandLine parsed = parse({"a.docx", "/abs/b.doc"});
        QCOMPARE(parsed.action, CommandLineAction::Convert);
        QCOMPARE(parsed.options.imageFormat, QStringLiteral("jpg"));
        QCOMPARE(parsed.options.imageSize, 2);
        QCOMPARE(parsed.options.outputDir, work.path());
        QCOMPARE(parsed.options.jobs, 0);
        QCOMPARE(parsed.options.documents, (QStringList{work.filePath("a.docx"), "/abs/b.doc"}));
    }

    void optionsInLongAndShortForms_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("jobs");
        QTest::newRow("long") << QStringList{"--format", "png",    "--size", "large", "--output",
                                             "out",      "--jobs", "2",      "a.docx"}
                              << "png" << 1 << 2;
        QTest::newRow("short") << QStringList{"-f",  "bmp", "-s", "small", "-o",
                                              "out", "-j",  "3",  "a.docx"}
                               << "bmp" << 3 << 3;
        QTest::newRow("equals and capitals")
            << QStringList{"--format=PNG", "--size=Medium", "-o", "out", "a.docx"} << "png" << 2
            << 0;
    }
    void optionsInLongAndShortForms() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, format);
        QFETCH(int, size);
        QFETCH(int, jobs);
        const ParsedCommandLine parsed = parse(arguments);
        QCOMPARE(parsed.action, CommandLineAction::Convert);
        QCOMPARE(parsed.options.imageFormat, format);
        QCOMPARE(parsed.options.imageSize, size);
        QCOMPARE(parsed.options.jobs, jobs);
        QCOMPARE(parsed.options.outputDir, work.filePath("out"));
    }

    void usageErrorsSayWhatIsWrong_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown option") << QStringList{"--colour", "a.docx"} << "colour";
        QTest::newRow("unknown format") << QStringList{"-f", "gif", "a.docx"} << "gif";
        QTest::newRow("unknown size") << QStringList{"-s", "huge", "a.docx"} << "huge";
        QTest::newRow("no documents") << QStringList{"-f", "png"} << "No documents";
        QTest::newRow("missing output folder")
            << QStringList{"-o", "nowhere", "a.docx"} << "nowhere";
        QTest::newRow("output is a file")
            << QStringList{"-o", "/etc/hostname", "a.docx"} << "hostname";
        QTest::newRow("jobs zero") << QStringList{"-j", "0", "a.docx"} << "--jobs";
        QTest::newRow("jobs text") << QStringList{"-j", "many", "a.docx"} << "many";
        QTest::newRow("option without value") << QStringList{"a.docx", "-o"} << "-o";
    }
    void usageErrorsSayWhatIsWrong() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, mentions);
        const ParsedCommandLine parsed = parse(arguments);
        QCOMPARE(parsed.action, CommandLineAction::UsageError);
        QVERIFY2(parsed.text.contains(mentions), qPrintable(parsed.text));
    }

    void helpAndVersion() {
        QCOMPARE(parse({"--version"}).text, QStringLiteral("Tessaly V8.2"));
        QCOMPARE(parse({"--version"}).action, CommandLineAction::ShowVersion);
        const ParsedCommandLine help = parse({"-h"});
        QCOMPARE(help.action, CommandLineAction::ShowHelp);
        for (const char* option : {"--format", "--size", "--output", "--jobs", "DOCUMENT"})
            QVERIFY2(help.text.contains(option), option);
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
