/*
 * Checks the converter's command line as plain functions, with no document converted: argument
 * lists go through one parser, and the tests compare the action, options or message that comes
 * back. Most cases are tables: a slot ending in _data fills named rows, and Qt Test runs the slot
 * of the same name once per row, reading the columns with QFETCH. Relative names are resolved
 * against one temporary folder that the whole run shares, so what an early test leaves there is
 * still there for later ones. The last part covers the batch's exit status and the progress line,
 * then forks a child process to watch how real signals end it.
 */
#include "cli/ConvertOptions.h"
#include "cli/ExitStatus.h"
#include "cli/ProgressLine.h"
#include "cli/SignalStop.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// Qt Test keeps table cells as QVariant, so a type used in addColumn and QFETCH must be known to
// the meta-type system. Declaring DocumentOutcome is also what lets QList<DocumentOutcome> be a
// column, since Qt derives the list from its element.
Q_DECLARE_METATYPE(ProgressFigures)
Q_DECLARE_METATYPE(Verbosity)
Q_DECLARE_METATYPE(DocumentOutcome)

class CommandLineTest : public QObject {
    Q_OBJECT
private:
    // Stands in for the folder the user calls from. It lives as long as the test object, not one
    // test, and is removed with its contents when that object is destroyed.
    QTemporaryDir work;

    // Takes the list by value because the program name has to go in front: the parser expects argv
    // order, and without it the first real argument would sit in the program's place.
    ParsedCommandLine parse(QStringList arguments) {
        arguments.prepend("tessaly-convert");
        return parseCommandLine(arguments, work.path());
    }

    // `--shard text` with the scheduler's variables as `environment` gives them (NAME=VALUE).
    ParsedCommandLine parseShard(const QString& text, const QStringList& environment) const {
        // Answers from the row's list instead of the process environment, so a run that is itself
        // inside a Slurm or Kubernetes job gives the same results. The first entry with the name
        // wins, and the value is the text after the first '=', so a value may hold further '='
        // signs.
        const auto lookup = [&environment](const char* name) {
            for (const QString& entry : environment)
                if (entry.section('=', 0, 0) == QLatin1String(name))
                    return entry.section('=', 1);
            // A name that is not listed gives a null string, which is how a row leaves a variable
            // unset.
            return QString();
        };
        return parseCommandLine({"tessaly-convert", "--shard", text, "a.docx"}, work.path(),
                                lookup);
    }

private slots:
    // Runs once before the other tests. The folder serves as a valid --output and, later, as a
    // password "file" that is really a directory. If it cannot be made, Qt Test runs none of the
    // tests.
    void initTestCase() { QVERIFY(QDir(work.path()).mkdir("out")); }

    void defaultsAreMediumJpgHereAsManyJobsAsTheMachineAllows() {
        const ParsedCommandLine parsed = parse({"a.docx", "/abs/b.doc"});
        QCOMPARE(parsed.action, CommandLineAction::Convert);
        QCOMPARE(parsed.options.imageFormat, QStringLiteral("jpg"));
        // Sizes are numbers in the options: large is 1, medium 2 and small 3, as the tables
        // further down show.
        QCOMPARE(parsed.options.imageSize, 2);
        QCOMPARE(parsed.options.outputDir, work.path());
        // Zero means that no number was asked for. It cannot be typed: --jobs 0 is a usage error.
        QCOMPARE(parsed.options.jobs, 0);
        // Source names stay as typed, relative or absolute, and the folder they were typed in
        // travels beside them. The output folder, by contrast, comes back as a full path.
        QCOMPARE(parsed.options.sources.arguments, (QStringList{"a.docx", "/abs/b.doc"}));
        QCOMPARE(parsed.options.sources.workingDir, work.path());
        // -1 marks a quality that was not given, a value outside the usable range.
        QCOMPARE(parsed.options.quality, -1);
        QCOMPARE(parsed.options.timeoutSeconds, 180);
        // Pages and shard are optional values: empty means the whole document and the whole batch,
        // which is different from a range or shard that happens to take nothing.
        QVERIFY(!parsed.options.pages && !parsed.options.shard);
        QVERIFY(!parsed.options.skipExisting && !parsed.options.sources.recursive);
    }

    void bigBatchOptions() {
        const ParsedCommandLine parsed = parse(
            {"-r", "--files-from", "-", "-0", "--skip-existing", "--report", "r.jsonl", "--shard",
             "2/5", "--pages", "1-3,7", "--quality", "90", "--timeout", "600", "docs"});
        QCOMPARE(parsed.action, CommandLineAction::Convert);
        const ConvertOptions& options = parsed.options;
        QVERIFY(options.sources.recursive);
        // The dash is kept as text in filesFrom. Parsing does not read the list, so this test
        // needs no standard input.
        QCOMPARE(options.sources.filesFrom, QStringLiteral("-"));
        QVERIFY(options.sources.nullSeparated);
        QVERIFY(options.skipExisting);
        QCOMPARE(options.report, QStringLiteral("r.jsonl"));
        // The index stays counted from 1, as typed: 2/5 gives 2 and 5.
        QCOMPARE(options.shard->index, 2);
        QCOMPARE(options.shard->count, 5);
        QCOMPARE(options.quality, 90);
        QCOMPARE(options.timeoutSeconds, 600);
        // Pages on the edge of a range are inside it. 1-3,7 takes 3 and 7, while their neighbours
        // 4 and 8 are out.
        QVERIFY(options.pages->contains(3) && options.pages->contains(7));
        QVERIFY(!options.pages->contains(4) && !options.pages->contains(8));
        // A list alone is enough.
        QCOMPARE(parse({"--files-from", "list.txt"}).action, CommandLineAction::Convert);
    }

    void theServersMemoryIsPlannedAsAsked() {
        QCOMPARE(parse({"a.docx"}).options.serverMemoryBytes, kServerReservationBytes);
        // The option counts MiB and the field bytes: 2048 becomes 2048 * 1048576 = 2147483648.
        // That is one more than a 32-bit int can hold, hence the 64-bit type before the shift.
        QCOMPARE(parse({"--server-memory", "2048", "a.docx"}).options.serverMemoryBytes,
                 std::uint64_t{2048} << 20);
        // Two values too low, one too high and one that is not a whole number. They must be
        // refused rather than brought into range or cut to 1.
        for (const char* wrong : {"0", "100", "70000", "1.5G"})
            QCOMPARE(parse({"--server-memory", wrong, "a.docx"}).action,
                     CommandLineAction::UsageError);
    }

    // The check reads its list itself, with the picture settings of the conversion.
    void theCheckTakesAList() {
        const ParsedCommandLine parsed = parse({"--check", "docs.txt", "-0", "-s", "small"});
        QCOMPARE(parsed.action, CommandLineAction::Check);
        // --check puts its list in the same field as --files-from. The two together would compete
        // for one field, so the last case below refuses them.
        QCOMPARE(parsed.options.sources.filesFrom, QStringLiteral("docs.txt"));
        QVERIFY(parsed.options.sources.nullSeparated);
        QCOMPARE(parsed.options.imageSize, 3);
        QCOMPARE(parse({"--check", "a.txt", "--files-from", "b.txt"}).action,
                 CommandLineAction::UsageError);
    }

    void pageRanges_data() {
        // A list holding just -1 marks text that must be refused. An empty list is something else:
        // the text is valid but takes none of the nine pages.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("taken"); // of pages 1 to 9
        QTest::newRow("one page") << "1" << QList<int>{1};
        QTest::newRow("ranges and a page") << "1-3,7" << QList<int>{1, 2, 3, 7};
        QTest::newRow("open end") << "5-" << QList<int>{5, 6, 7, 8, 9};
        // A range beyond the document is no error, since the page count is not known when the
        // command line is parsed.
        QTest::newRow("past the end") << "12-20" << QList<int>{};
        // Spaces around numbers and signs are ignored, and page 3, named twice, is still taken
        // once.
        QTest::newRow("spaces and overlap") << " 2 - 4 , 3 " << QList<int>{2, 3, 4};
        QTest::newRow("zero") << "0" << QList<int>{-1};
        QTest::newRow("backwards") << "5-2" << QList<int>{-1};
        QTest::newRow("words") << "first" << QList<int>{-1};
        QTest::newRow("empty part") << "1,,2" << QList<int>{-1};
        // Ranges may be open at the end but not at the start, so "-3" is refused while "5-" is
        // taken.
        QTest::newRow("open start") << "-3" << QList<int>{-1};
    }
    void pageRanges() {
        QFETCH(QString, text);
        QFETCH(QList<int>, taken);
        const std::optional<PageRanges> ranges = PageRanges::parse(text);
        // Refused text is tried twice, by the range parser alone and through --pages, so that a
        // refusal by the first is known to reach the user as a usage error. There are no ranges to
        // look into afterwards, hence the return.
        if (taken == QList<int>{-1}) {
            QVERIFY(!ranges);
            QCOMPARE(parse({"--pages", text, "a.docx"}).action, CommandLineAction::UsageError);
            return;
        }
        // QVERIFY leaves the function when this fails, so the loop below does not reach into an
        // empty optional.
        QVERIFY(ranges);
        QList<int> pages;
        // Asking page by page gives the pages in rising order without repeats, whatever order or
        // overlap the text had. "2-4,3" comes out as 2, 3, 4.
        for (int page = 1; page <= 9; ++page)
            if (ranges->contains(page))
                pages << page;
        QCOMPARE(pages, taken);
    }

    void shardsFromTheScheduler_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE
        // Shards count from 1, which leaves 0 free to mark a refusal. The count column is then not
        // looked at.
        QTest::addColumn<int>("index");               // 0: refused
        QTest::addColumn<int>("count");
        QTest::newRow("given") << "3/4" << QStringList{} << 3 << 4;
        QTest::newRow("only one") << "1/1" << QStringList{} << 1 << 1;
        QTest::newRow("past the count") << "5/4" << QStringList{} << 0 << 0;
        QTest::newRow("from zero") << "0/4" << QStringList{} << 0 << 0;
        QTest::newRow("no count") << "2" << QStringList{} << 0 << 0;
        // Kubernetes counts completions from 0 and shards count from 1, so index 0 of 8 is shard 1
        // and index 7 is shard 8. Without that step the first job would be refused and the last
        // share never converted.
        QTest::newRow("kubernetes")
            << "auto" << QStringList{"JOB_COMPLETION_INDEX=0", "TESSALY_SHARDS=8"} << 1 << 8;
        QTest::newRow("kubernetes, last")
            << "auto" << QStringList{"JOB_COMPLETION_INDEX=7", "TESSALY_SHARDS=8"} << 8 << 8;
        // The index alone cannot say how many shares there are, so the count has to come from
        // TESSALY_SHARDS.
        QTest::newRow("kubernetes without a count")
            << "auto" << QStringList{"JOB_COMPLETION_INDEX=1"} << 0 << 0;
        // The place in a Slurm array is (ID - MIN) / STEP + 1, with a missing STEP taken as 1:
        // here (4 - 1) / 1 + 1 = 4.
        QTest::newRow("slurm from 1")
            << "auto"
            << QStringList{"SLURM_ARRAY_TASK_ID=4", "SLURM_ARRAY_TASK_MIN=1",
                           "SLURM_ARRAY_TASK_COUNT=4"}
            << 4 << 4;
        // The same sum for an array that starts at 0: (0 - 0) / 1 + 1 = 1. Using the ID as it
        // stands would give 0, which is not a shard.
        QTest::newRow("slurm from 0")
            << "auto"
            << QStringList{"SLURM_ARRAY_TASK_ID=0", "SLURM_ARRAY_TASK_MIN=0",
                           "SLURM_ARRAY_TASK_COUNT=3"}
            << 1 << 3;
        // IDs run 0, 2, 4 up to 14, so the last is (14 - 0) / 2 + 1 = 8. COUNT is the number of
        // tasks, not the highest ID, so an ID may well be larger than it.
        QTest::newRow("slurm, stepped array, last task")
            << "auto"
            << QStringList{"SLURM_ARRAY_TASK_ID=14", "SLURM_ARRAY_TASK_MIN=0",
                           "SLURM_ARRAY_TASK_STEP=2", "SLURM_ARRAY_TASK_COUNT=8"}
            << 8 << 8;
        // Start and step together: (5 - 3) / 2 + 1 = 2. Dividing before taking off MIN would go
        // wrong here.
        QTest::newRow("slurm, stepped array, second task")
            << "auto"
            << QStringList{"SLURM_ARRAY_TASK_ID=5", "SLURM_ARRAY_TASK_MIN=3",
                           "SLURM_ARRAY_TASK_STEP=2", "SLURM_ARRAY_TASK_COUNT=4"}
            << 2 << 4;
        // 3 lies between the tasks 0, 2 and 4. Rounding it down would convert another task's share
        // a second time, so it is refused.
        QTest::newRow("slurm, off the step")
            << "auto"
            << QStringList{"SLURM_ARRAY_TASK_ID=3", "SLURM_ARRAY_TASK_MIN=0",
                           "SLURM_ARRAY_TASK_STEP=2", "SLURM_ARRAY_TASK_COUNT=8"}
            << 0 << 0;
        // When one task is submitted again, Slurm describes an array of one, and the usual sum
        // would give shard 1 of 1, the whole batch. TESSALY_SHARDS keeps the first run's count,
        // and the ID is then the shard itself: 3 of 8.
        QTest::newRow("slurm, one task run again")
            << "auto"
            << QStringList{"SLURM_ARRAY_TASK_ID=3", "SLURM_ARRAY_TASK_MIN=3",
                           "SLURM_ARRAY_TASK_COUNT=1", "TESSALY_SHARDS=8"}
            << 3 << 8;
        // With TESSALY_SHARDS the ID has to lie within 1 to 8. 9 is refused, not wrapped round to
        // a share that another task has.
        QTest::newRow("slurm, task beyond TESSALY_SHARDS")
            << "auto" << QStringList{"SLURM_ARRAY_TASK_ID=9", "TESSALY_SHARDS=8"} << 0 << 0;
        // ID - MIN is 4294967295 here, beyond a 32-bit int. The row expects a refusal, so the sum
        // must not wrap to a small, plausible place.
        QTest::newRow("slurm, overflowing numbers")
            << "auto"
            << QStringList{"SLURM_ARRAY_TASK_ID=2147483647", "SLURM_ARRAY_TASK_MIN=-2147483648",
                           "SLURM_ARRAY_TASK_COUNT=2147483647"}
            << 0 << 0;
        // Adding 1 to this index passes the largest int. It has to be refused as beyond the count,
        // not turn negative.
        QTest::newRow("kubernetes, overflowing index")
            << "auto" << QStringList{"JOB_COMPLETION_INDEX=2147483647", "TESSALY_SHARDS=8"} << 0
            << 0;
        QTest::newRow("no scheduler") << "auto" << QStringList{} << 0 << 0;
    }
    void shardsFromTheScheduler() {
        QFETCH(QString, text);
        QFETCH(QStringList, environment);
        QFETCH(int, index);
        QFETCH(int, count);
        const ParsedCommandLine parsed = parseShard(text, environment);
        // A refusal must also mention the shard, so that a user with many options can tell which
        // one was wrong.
        if (index == 0) {
            QCOMPARE(parsed.action, CommandLineAction::UsageError);
            QVERIFY2(parsed.text.contains("shard"), qPrintable(parsed.text));
            return;
        }
        QCOMPARE(parsed.action, CommandLineAction::Convert);
        QCOMPARE(parsed.options.shard->index, index);
        QCOMPARE(parsed.options.shard->count, count);
    }

    // Each way a shard can be refused says which, naming what it was given.
    void unusableShardsSayWhy_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE
        // Part of the message, not all of it: the test looks for this text anywhere in what is
        // said.
        QTest::addColumn<QString>("said");
        QTest::newRow("not I/N") << "5/4" << QStringList{}
                                 << "--shard takes I/N with 1 <= I <= N, or auto, not '5/4'.";
        QTest::newRow("kubernetes without a count")
            << "auto" << QStringList{"JOB_COMPLETION_INDEX=1"}
            << "--shard auto: JOB_COMPLETION_INDEX is '1', and TESSALY_SHARDS must give the "
               "number of completions.";
        // No MIN is given, and the ID is still held against the step: from 0, tasks of step 2 are
        // 0, 2, 4, so 3 does not fit. Counted from 1 it would have.
        QTest::newRow("slurm, off the step")
            << "auto"
            << QStringList{"SLURM_ARRAY_TASK_ID=3", "SLURM_ARRAY_TASK_STEP=2",
                           "SLURM_ARRAY_TASK_COUNT=8"}
            << "--shard auto: SLURM_ARRAY_TASK_ID '3' does not fit the array";
        QTest::newRow("no scheduler") << "auto" << QStringList{}
                                      << "--shard auto needs JOB_COMPLETION_INDEX and "
                                         "TESSALY_SHARDS (Kubernetes) or SLURM_ARRAY_TASK_ID and "
                                         "SLURM_ARRAY_TASK_COUNT (Slurm).";
    }
    void unusableShardsSayWhy() {
        QFETCH(QString, text);
        QFETCH(QStringList, environment);
        QFETCH(QString, said);
        const ParsedCommandLine parsed = parseShard(text, environment);
        QCOMPARE(parsed.action, CommandLineAction::UsageError);
        QVERIFY2(parsed.text.contains(said), qPrintable(parsed.text));
    }

    // A password file that cannot be read says why, with the system's words.
    void unreadablePasswordFilesSayWhy_data() {
        // Names are relative, so they are looked for in the temporary folder: one is never made,
        // one is the folder from initTestCase, and one is written by the test itself.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << "no-such-file"
                                 << "No such file or directory.";
        QTest::newRow("a folder") << "out"
                                  << "Is a directory.";
        QTest::newRow("too large") << "huge"
                                   << "it is larger than 1 MiB.";
    }
    void unreadablePasswordFilesSayWhy() {
        QFETCH(QString, name);
        QFETCH(QString, said);
        // Written anew for each row, though one row needs it. WriteOnly truncates, so the size is
        // the same each time.
        QFile huge(work.filePath("huge"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // 1048577 bytes, one more than 1 MiB: the smallest file that the message "larger than 1
        // MiB" fits.
        QVERIFY(huge.write(QByteArray((1 << 20) + 1, 'x')) == (1 << 20) + 1);
        // Closing flushes the buffered bytes. Before that, the parser could find a shorter file on
        // disk.
        huge.close();
        // The message quotes the name as typed, not the full path it was resolved to.
        const ParsedCommandLine parsed = parse({"--password-file", name, "a.docx"});
        QCOMPARE(parsed.action, CommandLineAction::UsageError);
        QVERIFY2(parsed.text.contains(
                     QStringLiteral("The password file '%1' cannot be read: %2").arg(name, said)),
                 qPrintable(parsed.text));
    }

    void shardsCoverEveryPlaceOnce() {
        // 23 divides evenly by none of the counts from 2 to 5, so shares of unequal length are
        // covered too.
        for (int count = 1; count <= 5; ++count)
            for (qsizetype position = 0; position < 23; ++position) {
                // Counts how many shards claim the place. None would mean a document left out of
                // the batch without a word, and two would mean it is converted twice, perhaps by
                // two machines at once.
                int takers = 0;
                for (int index = 1; index <= count; ++index)
                    takers += ShardSpec{index, count}.takes(position) ? 1 : 0;
                QCOMPARE(takers, 1);
            }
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
        // Values may be attached with '=' and in capitals. The format comes back in small letters,
        // and jobs, not given, stays 0.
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
        // A relative output folder is made absolute against the folder of the call, so it no
        // longer depends on the process's current directory.
        QCOMPARE(parsed.options.outputDir, work.filePath("out"));
    }

    void eachPageAtAScaleOfItsOwn_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("scale");
        // A named size uses a fixed canvas and has no scale text, so an empty string is the
        // expected answer rather than a missing one.
        QTest::newRow("fixed size") << QStringList{"-s", "large", "a.docx"} << "";
        QTest::newRow("dpi") << QStringList{"--dpi", "300", "a.docx"} << "dpi 300";
        QTest::newRow("width") << QStringList{"--width=1080", "a.docx"} << "width 1080";
        QTest::newRow("height") << QStringList{"--height", "800", "a.docx"} << "height 800";
        // The widest JPG: 65535 is accepted here and 65536 refused in the usage errors below,
        // which pins the limit from both sides.
        QTest::newRow("jpg at its widest")
            << QStringList{"--width", "65535", "a.docx"} << "width 65535";
        // The limit belongs to the format, not to the option. The same parser that refuses this
        // for JPG takes it for PNG.
        QTest::newRow("png wider than jpg allows")
            << QStringList{"-f", "png", "--height", "70000", "a.docx"} << "height 70000";
    }
    void eachPageAtAScaleOfItsOwn() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, scale);
        const ParsedCommandLine parsed = parse(arguments);
        QCOMPARE(parsed.action, CommandLineAction::Convert);
        QCOMPARE(parsed.options.scale.text(), scale);
    }

    void formatsAndColours_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("format");
        // Empty when the encoding is left at its defaults. Otherwise it holds what was asked for,
        // in small letters even when typed as "Gray".
        QTest::addColumn<QString>("encoding");
        QTest::newRow("default") << QStringList{"a.docx"} << "jpg"
                                 << "";
        QTest::newRow("webp lossless")
            << QStringList{"-f", "WEBP", "--lossless", "a.docx"} << "webp"
            << "lossless";
        QTest::newRow("tiff mono")
            << QStringList{"-f", "tiff", "--color", "mono", "a.docx"} << "tiff"
            << "mono";
        QTest::newRow("png gray") << QStringList{"-f", "png", "--color=Gray", "a.docx"} << "png"
                                  << "gray";
    }
    void formatsAndColours() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, format);
        QFETCH(QString, encoding);
        const ParsedCommandLine parsed = parse(arguments);
        QCOMPARE(parsed.action, CommandLineAction::Convert);
        QCOMPARE(parsed.options.imageFormat, format);
        QCOMPARE(encodingText(parsed.options.encoding), encoding);
    }

    void pagesLaidOut_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("layout");
        // Empty for separate pages; a joined layout names its pictures after the layout. The
        // number of columns is not part of it: grid=3 still gives "grid".
        QTest::addColumn<QString>("stem");
        QTest::newRow("pages") << QStringList{"--layout", "pages", "a.docx"} << ""
                               << "";
        QTest::newRow("long") << QStringList{"--layout", "long", "a.docx"} << "long gap 8"
                              << "long";
        // A gap of 0 is a real value and stays in the text. It must not be mistaken for no gap
        // given, which means 8.
        QTest::newRow("long, gap and height")
            << QStringList{"--layout=LONG", "--gap", "0", "--max-height", "4000", "a.docx"}
            << "long gap 0 max-height 4000"
            << "long";
        QTest::newRow("grid") << QStringList{"--layout", "grid", "a.docx"} << "grid 4 gap 8"
                              << "grid";
        QTest::newRow("grid=3") << QStringList{"--layout", "grid=3", "--gap", "2", "a.docx"}
                                << "grid 3 gap 2"
                                << "grid";
    }
    void pagesLaidOut() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, layout);
        QFETCH(QString, stem);
        const ParsedCommandLine parsed = parse(arguments);
        QCOMPARE(parsed.action, CommandLineAction::Convert);
        QCOMPARE(parsed.options.layout.text(), layout);
        QCOMPARE(parsed.options.layout.fileStem(), stem);
    }

    // Sheets are of thumbnails unless a size is asked for.
    void sheetsAreOfThumbnails() {
        // A grid with no size falls back to pages 300 wide.
        QCOMPARE(parse({"--layout", "grid", "a.docx"}).options.scale.text(), "width 300");
        QCOMPARE(parse({"--layout", "grid", "--dpi", "50", "a.docx"}).options.scale.text(),
                 "dpi 50");
        // Asking for a size, even a named one, switches the thumbnails off, so the parser has to
        // tell "-s small" from no size at all. A long picture has no such default and keeps the
        // fixed canvas.
        QVERIFY(parse({"--layout", "grid", "-s", "small", "a.docx"}).options.scale.isFixedCanvas());
        QVERIFY(parse({"--layout", "long", "a.docx"}).options.scale.isFixedCanvas());
    }

    void usageErrorsSayWhatIsWrong_data() {
        QTest::addColumn<QStringList>("arguments");
        // A piece the message must hold: often the wrong value or the option, sometimes the limit
        // or the way out. Case counts in the comparison.
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown option") << QStringList{"--colour", "a.docx"} << "colour";
        QTest::newRow("unknown format") << QStringList{"-f", "gif", "a.docx"} << "gif";
        QTest::newRow("unknown size") << QStringList{"-s", "huge", "a.docx"} << "huge";
        QTest::newRow("no documents") << QStringList{"-f", "png"} << "No documents";
        // An output folder that does not exist is an error and is not created, so a mistyped name
        // cannot scatter pictures into a new place.
        QTest::newRow("missing output folder")
            << QStringList{"-o", "nowhere", "a.docx"} << "nowhere";
        QTest::newRow("output is a file")
            << QStringList{"-o", "/etc/hostname", "a.docx"} << "hostname";
        QTest::newRow("jobs zero") << QStringList{"-j", "0", "a.docx"} << "--jobs";
        QTest::newRow("jobs text") << QStringList{"-j", "many", "a.docx"} << "many";
        // The option stands last, with nothing after it to take as its value.
        QTest::newRow("option without value") << QStringList{"a.docx", "-o"} << "-o";
        QTest::newRow("quality too high") << QStringList{"--quality", "101", "a.docx"} << "101";
        QTest::newRow("quality text") << QStringList{"--quality", "best", "a.docx"} << "best";
        QTest::newRow("no time at all") << QStringList{"--timeout", "0", "a.docx"} << "timeout";
        // Too long for a 32-bit number as well as for a day. It must be refused, not cut to some
        // shorter time.
        QTest::newRow("time beyond a day")
            << QStringList{"--timeout", "99999999999", "a.docx"} << "timeout";
        QTest::newRow("pages") << QStringList{"--pages", "x", "a.docx"} << "--pages";
        // The dash is not taken as a document. The message points to the option that does read a
        // list from standard input.
        QTest::newRow("bare dash") << QStringList{"a.docx", "-"} << "--files-from -";
        QTest::newRow("quiet and verbose") << QStringList{"-q", "-v", "a.docx"} << "--verbose";
        // Size, dpi, width and height all settle how large a page becomes, so a second one is
        // refused instead of one silently winning.
        QTest::newRow("size and dpi")
            << QStringList{"-s", "small", "--dpi", "300", "a.docx"} << "only one of";
        QTest::newRow("width and height")
            << QStringList{"--width", "10", "--height", "10", "a.docx"} << "only one of";
        QTest::newRow("dpi too low") << QStringList{"--dpi", "9", "a.docx"} << "--dpi";
        QTest::newRow("dpi too high") << QStringList{"--dpi", "2401", "a.docx"} << "2401";
        QTest::newRow("width zero") << QStringList{"--width", "0", "a.docx"} << "--width";
        // No format is given, so JPG's limit applies. The message has to name that limit, 65535,
        // not just repeat the value.
        QTest::newRow("jpg wider than it allows")
            << QStringList{"--width", "65536", "a.docx"} << "65535";
        QTest::newRow("height text") << QStringList{"--height", "tall", "a.docx"} << "tall";
        QTest::newRow("lossless jpg") << QStringList{"--lossless", "a.docx"} << "webp";
        QTest::newRow("unknown colours") << QStringList{"--color", "sepia", "a.docx"} << "sepia";
        // One pixel above the tallest WebP, 16383.
        QTest::newRow("webp taller than it allows")
            << QStringList{"-f", "webp", "--height", "16384", "a.docx"} << "16383";
        QTest::newRow("unknown layout") << QStringList{"--layout", "wide", "a.docx"} << "wide";
        QTest::newRow("grid of no columns")
            << QStringList{"--layout", "grid=0", "a.docx"} << "columns";
        QTest::newRow("grid of text") << QStringList{"--layout", "grid=x", "a.docx"} << "grid=x";
        // Separate pages have nothing to put a gap between. The message names a layout for which
        // the option makes sense.
        QTest::newRow("gap for pages") << QStringList{"--gap", "4", "a.docx"} << "--layout long";
        QTest::newRow("gap too wide")
            << QStringList{"--layout", "long", "--gap", "1001", "a.docx"} << "--gap";
        // With pages joined in one picture, the height limit of JPG falls on --max-height instead
        // of on a single page.
        QTest::newRow("jpg taller than it allows")
            << QStringList{"--layout", "long", "--max-height", "70000", "a.docx"} << "65535";
    }
    void usageErrorsSayWhatIsWrong() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, mentions);
        const ParsedCommandLine parsed = parse(arguments);
        QCOMPARE(parsed.action, CommandLineAction::UsageError);
        QVERIFY2(parsed.text.contains(mentions), qPrintable(parsed.text));
    }

    void helpAndVersion() {
        const ParsedCommandLine version = parse({"--version"});
        QCOMPARE(version.action, CommandLineAction::ShowVersion);
        // The LibreOffice number is matched by shape alone, so the test holds for whichever
        // release is installed.
        QVERIFY2(QRegularExpression(QStringLiteral("^Tessaly V8.2\nLibreOffice \\d+\\.\\d+"))
                     .match(version.text)
                     .hasMatch(),
                 qPrintable(version.text));
        const ParsedCommandLine help = parse({"-h"});
        QCOMPARE(help.action, CommandLineAction::ShowHelp);
        // The option is also the failure message, so a failed check names the entry missing from
        // the help.
        for (const char* option :
             {"--format", "--size", "--output", "--jobs", "--recursive", "--files-from", "--null",
              "--skip-existing", "--report", "--shard", "--pages", "--quality", "--quiet",
              "--verbose", "--timeout", "DOCUMENT", "Exit status:", "3      unfit machine"})
            QVERIFY2(help.text.contains(option), option);
    }

    void verbosity_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Verbosity>("verbosity");
        QTest::newRow("default") << QStringList{"a.docx"} << Verbosity::Normal;
        QTest::newRow("-q") << QStringList{"-q", "a.docx"} << Verbosity::Quiet;
        QTest::newRow("--quiet") << QStringList{"--quiet", "a.docx"} << Verbosity::Quiet;
        QTest::newRow("-v") << QStringList{"-v", "a.docx"} << Verbosity::Verbose;
        QTest::newRow("--verbose") << QStringList{"--verbose", "a.docx"} << Verbosity::Verbose;
    }
    void verbosity() {
        QFETCH(QStringList, arguments);
        QFETCH(Verbosity, verbosity);
        QCOMPARE(parse(arguments).options.verbosity, verbosity);
    }

    // Status 3 sends a scheduler to another machine; status 1 would fail there too.
    void exitStatus_data() {
        QTest::addColumn<QList<DocumentOutcome>>("outcomes");
        // Runs beside the outcomes, place by place. An empty list means that nothing was skipped.
        QTest::addColumn<QList<bool>>("skipped");
        QTest::addColumn<int>("status");
        DocumentOutcome converted;
        converted.converted = true;
        converted.pages = converted.pictures = 2;
        DocumentOutcome damaged;
        damaged.fail(FailureReason::of(FailureKind::Damaged));
        DocumentOutcome noServer;
        noServer.fail(FailureReason::of(FailureKind::CannotStartServer));
        using Outcomes = QList<DocumentOutcome>;
        using Skipped = QList<bool>;
        QTest::newRow("all converted") << Outcomes{converted, converted} << Skipped{} << 0;
        QTest::newRow("nothing to do") << Outcomes{} << Skipped{} << 0;
        // A skipped document keeps a default outcome, which is not a conversion. The flag at the
        // same place is what stops it from counting as a failure.
        QTest::newRow("converted or skipped")
            << Outcomes{converted, {}} << Skipped{false, true} << 0;
        QTest::newRow("one damaged") << Outcomes{converted, damaged} << Skipped{} << 1;
        QTest::newRow("all damaged") << Outcomes{damaged, damaged} << Skipped{} << 1;
        QTest::newRow("no server for any") << Outcomes{noServer, noServer} << Skipped{} << 3;
        // Skipping says nothing about this machine: no server has run here, so the status is still
        // 3.
        QTest::newRow("no server, the rest skipped")
            << Outcomes{{}, noServer} << Skipped{true, false} << 3;
        // Both kinds of failure are present and nothing was converted. The server that would not
        // start outweighs the damaged document, because another machine may still do the rest.
        QTest::newRow("no server, others damaged") << Outcomes{damaged, noServer} << Skipped{} << 3;
        // The server ran here once: the machine is fit, the rest is worth a retry in place.
        QTest::newRow("no server after a conversion")
            << Outcomes{converted, noServer} << Skipped{} << 1;
    }
    void exitStatus() {
        QFETCH(QList<DocumentOutcome>, outcomes);
        QFETCH(QList<bool>, skipped);
        QFETCH(int, status);
        QCOMPARE(int(batchExitStatus(outcomes, skipped)), status);
    }

    void progressShowsRatesAndTimeLeft_data() {
        QTest::addColumn<ProgressFigures>("figures");
        QTest::addColumn<QStringList>("shown");
        ProgressFigures start;
        start.documents = 4;
        // With nothing done there is no rate to divide by, so the time left is shown as dashes,
        // not as zero or infinity.
        QTest::newRow("nothing done yet")
            << start << QStringList{"[....................] 0/4", "0.00 docs/s", "ETA --:--"};
        // 20 documents in 100 seconds is 0.20 a second, and 150 pages is 1.50. The 20 still to do
        // need 20 / 0.20 = 100 seconds, or 1:40, which happens to equal the time spent.
        ProgressFigures half;
        half.documents = 40;
        half.documentsDone = 20;
        half.pagesWritten = 150;
        half.elapsedMs = 100000;
        half.current = QStringLiteral("report.docx page 3/7");
        QTest::newRow("half way") << half
                                  << QStringList{"[##########..........] 20/40", "0.20 docs/s",
                                                 "1.50 pages/s", "ETA 1:40",
                                                 "1:40  report.docx page 3/7"};
        // Skipped documents take no time: they neither raise the rate nor shorten the time left.
        ProgressFigures resumed = half;
        // Of the 20 done, 10 were skipped, so the rate is 10 / 100 = 0.10. The 20 left need 200
        // seconds, shown as 3:20, where counting the skipped ones would promise 1:40.
        resumed.documentsSkipped = 10;
        QTest::newRow("resumed") << resumed << QStringList{"0.10 docs/s", "ETA 3:20"};
        ProgressFigures long_ = half;
        // Half the batch took 3600 seconds, so the other half needs as long. Both times gain an
        // hours field, and the row also fixes their order: time left, then time spent.
        long_.elapsedMs = 3600 * 1000;
        QTest::newRow("hours") << long_ << QStringList{"ETA 1:00:00  1:00:00"};
        ProgressFigures done = half;
        // None of the 40 is left, so the time left is zero whatever the rate.
        done.documentsDone = 40;
        QTest::newRow("done") << done << QStringList{"ETA 0:00"};
    }
    void progressShowsRatesAndTimeLeft() {
        QFETCH(ProgressFigures, figures);
        QFETCH(QStringList, shown);
        // 200 columns leave room for the whole line, so a part not found is really absent and not
        // cut off.
        const QString line = progressLine(figures, 200);
        for (const QString& part : shown)
            QVERIFY2(line.contains(part), qPrintable(line));
        // Never wider than the terminal, or the next redraw leaves the rest behind.
        QVERIFY(progressLine(figures, 30).size() < 30);
    }

    // The first signal's work (ending the servers) may wait, for a server being started: a
    // second signal ends the process all the same, at once.
    void aSecondSignalEndsTheProcessWhileTheFirstOnesWorkWaits() {
        // The signals are meant to end a process, so they go to a child. Sent here, they would
        // take the test program down with them.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Atomic because they are shared with the signal's work, which sets winding while the
            // child's own code is waiting to read it.
            std::atomic<bool> stop{false};
            std::atomic<bool> winding{false};
            SignalStop watching(stop, [&] {
                // Tells the child that the work has begun, then never returns, as if it were
                // waiting for a server. pause comes back after a handled signal, hence the loop.
                winding = true;
                for (;;)
                    ::pause();
            });
            ::kill(::getpid(), SIGTERM);
            // The second signal must find the first one's work under way. Sent sooner, it could
            // arrive before the callback is entered, and the case in question would not be tested.
            while (!winding)
                ::sched_yield();
            ::kill(::getpid(), SIGUSR1);
            // The child must not fall through into the rest of the test, where it would report
            // results as a second copy of the program. From here it ends by signal alone.
            for (;;)
                ::pause();
        }
        int status = 0;
        // waitpid with WNOHANG gives 0 while the child runs and its process id once it has ended.
        // The loop asks every 100 ms, up to 600 times, so it gives up after about a minute.
        pid_t ended = 0;
        // Only a guard against a child that never ends.
        for (int waited = 0; waited < 600 && (ended = ::waitpid(child, &status, WNOHANG)) == 0;
             ++waited)
            QTest::qWait(100);
        // The child sits in an endless pause, so it is killed outright and then waited for.
        // Otherwise it would outlive the test or stay behind as a zombie.
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            QFAIL("the second signal did not end the process");
        }
        // The child has to exit by itself with a status. Death by a signal's default action also
        // ends it, but makes WIFEXITED false.
        QVERIFY(WIFEXITED(status));
        // The two signals differ so that the status tells which one ended the process. It is 128
        // plus the second's number, 138 where SIGUSR1 is 10; the first would have given 128 +
        // SIGTERM.
        QCOMPARE(WEXITSTATUS(status), 128 + SIGUSR1);
    }
};

// Makes a main with a QCoreApplication, so no display is needed, while qWait still has an event
// loop to run. The moc file must be included below because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
