// tessaly-convert as a user runs it, with the real office server.
#include "tests/cli/ProgramRun.h"
#include "tests/office/DocxFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <tiffio.h>

#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The processes whose parent is `pid`.
QList<qint64> childrenOf(qint64 pid) {
    // Stays empty when the process is gone or has no child yet: an absent folder gives the
    // iterator nothing to visit. Callers can therefore poll this function until a child shows up.
    QList<qint64> children;
    // Linux lists children per thread, under the thread that created them. Each folder in task is
    // visited, since a child started from a second thread does not appear in the main thread's
    // list.
    QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile list(tasks.next() + "/children");
        // The ids are separated by blanks, with one after the last id too, so "12 34 " splits into
        // "12", "34" and an empty piece. The check below drops that piece, which would otherwise
        // be added as process 0.
        if (list.open(QIODevice::ReadOnly))
            for (const QByteArray& child : list.readAll().split(' '))
                if (!child.trimmed().isEmpty())
                    children << child.trimmed().toLongLong();
    }
    return children;
}

// Whether `signal` sent to the process `pid` waits to be taken: blocked, it waits until the
// program reads it; one that no thread blocks is taken, or thrown away, when it is sent.
bool signalPending(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("ShdPnd:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// False both for a process that is gone, where the open fails, and for one that has ended but is
// not yet reaped, where the file reads as empty. The signal tests thus ask whether a server still
// runs, not whether its id is still taken.
bool processExists(qint64 pid) {
    // A zombie would still have the folder, but not its command line.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return commandLine.open(QIODevice::ReadOnly) && !commandLine.readAll().isEmpty();
}

} // namespace

class ConvertProgramTest : public QObject {
    Q_OBJECT
private:
    // Holds the input documents for as long as the test object lives, and is removed with it.
    // Output goes to a temporary folder of each test's own, so pictures of one test are not
    // counted by another.
    QTemporaryDir work;
    QString twoPages;
    QString landscape;
    QString noLibreOffice; // the real server, told to look for LibreOffice where there is none

private slots:
    void initTestCase() {
        // The name mixes Chinese characters with a blank, so the tests that use this document also
        // cover how such a name passes through arguments, messages and output folders.
        twoPages = work.filePath("两页 report.docx");
        // The upper-case extension is deliberate: the document must be accepted all the same, and
        // its folder must be called "Wide", without the extension.
        landscape = work.filePath("Wide.DOCX");
        QVERIFY(fixtures::writeFile(twoPages, fixtures::portraitPages(2)));
        QVERIFY(fixtures::writeFile(landscape, fixtures::landscapeThenPortrait()));
        noLibreOffice = work.filePath("no-libreoffice.sh");
        // The script hands on its own arguments and adds the office path after them. With exec the
        // server replaces the shell and keeps its process id, so the program deals with the server
        // directly and not with a shell in between.
        QVERIFY(fixtures::writeFile(noLibreOffice,
                                    "#!/bin/sh\nexec '" TESSALY_OFFICE_PATH
                                    "' \"$@\" --office-path /nonexistent/program\n"));
        // The kernel needs the execute bit to start the script, and /bin/sh needs the read bit to
        // open it. This comes after the writing, because the new mode leaves the owner no write
        // permission.
        QVERIFY(QFile::setPermissions(noLibreOffice, QFile::ReadOwner | QFile::ExeOwner));
    }

    void convertsDocumentsIntoFoldersOfTheirNames() {
        QTemporaryDir out;
        const ProgramRun run =
            runConvert({"-f", "png", "-s", "small", "-o", out.path(), twoPages, landscape});
        QCOMPARE(run.exitCode, 0);
        // The whole list is compared, so a surplus or missing picture fails as well as a misnamed
        // one.
        const QStringList names = picturesUnder(out.path()).keys();
        QCOMPARE(names, (QStringList{"Wide/1.png", "Wide/2.png", "两页 report/1.png",
                                     "两页 report/2.png"}));
        // The small size is 0.4 of the 2100 x 2970 pictures that a run without a size option
        // gives: 2100 * 0.4 = 840 and 2970 * 0.4 = 1188.
        QCOMPARE(QImage(out.filePath("两页 report/1.png")).size(), QSize(840, 1188));
        // Each page takes its own orientation: the landscape first page does not size the rest.
        QCOMPARE(QImage(out.filePath("Wide/1.png")).size(), QSize(1188, 840));
        QCOMPARE(QImage(out.filePath("Wide/2.png")).size(), QSize(840, 1188));
        QVERIFY2(!run.standardError.contains("failed"), qPrintable(run.standardError));
    }

    // Each page gets a picture of its own shape; a run at another scale is no earlier run of
    // this one for --skip-existing.
    void pagesAtAWidthOfTheirOwn() {
        QTemporaryDir out;
        QCOMPARE(runConvert({"-f", "png", "--width", "1000", "-o", out.path(), landscape}).exitCode,
                 0);
        QCOMPARE(QImage(out.filePath("Wide/1.png")).size(), QSize(1000, 707));
        QCOMPARE(QImage(out.filePath("Wide/2.png")).size(), QSize(1000, 1414));
        const ProgramRun again = runConvert(
            {"-f", "png", "--dpi", "72", "--skip-existing", "-o", out.path(), landscape});
        QCOMPARE(again.exitCode, 0);
        QVERIFY2(again.standardError.contains("converted, 2 pages"),
                 qPrintable(again.standardError));
        QCOMPARE(QImage(out.filePath("Wide/1.png")).size(), QSize(842, 595));
        const ProgramRun same = runConvert(
            {"-f", "png", "--dpi", "72", "--skip-existing", "-o", out.path(), landscape});
        QVERIFY2(same.standardError.contains("skipped"), qPrintable(same.standardError));
    }

    // A 3-page long picture at --width 1000 is 1000 wide and about three pages tall; a run
    // split by --max-height leaves no part of an earlier, longer split behind, and leaves the
    // pictures per page alone; --skip-existing knows each layout's record.
    void aLongPictureOfTheWholeDocument() {
        QTemporaryDir out;
        const QString threePages = work.filePath("three.docx");
        QVERIFY(fixtures::writeFile(threePages, fixtures::portraitPages(3)));
        QCOMPARE(runConvert({"-s", "small", "-o", out.path(), threePages}).exitCode, 0);
        const ProgramRun split =
            runConvert({"--layout", "long", "--width", "1000", "--max-height", "1500", "--report",
                        "-", "-o", out.path(), threePages});
        QCOMPARE(split.exitCode, 0);
        QVERIFY2(split.standardError.contains("long-1.jpg, long-2.jpg, long-3.jpg"),
                 qPrintable(split.standardError));
        QVERIFY2(
            split.standardOutput.contains(R"("files":["long-1.jpg","long-2.jpg","long-3.jpg"])"),
            split.standardOutput.constData());
        const ProgramRun whole =
            runConvert({"--layout", "long", "--width", "1000", "-o", out.path(), threePages});
        QCOMPARE(whole.exitCode, 0);
        QCOMPARE(picturesUnder(out.path()).keys(),
                 (QStringList{"three/1.jpg", "three/2.jpg", "three/3.jpg", "three/long-1.jpg"}));
        const QImage picture(out.filePath("three/long-1.jpg"));
        QCOMPARE(picture.width(), 1000);
        QVERIFY2(picture.height() > 3 * 1400 && picture.height() < 3 * 1430,
                 qPrintable(QString::number(picture.height())));
        const auto skipped = [&](const QStringList& arguments) {
            const ProgramRun run = runConvert(
                arguments + QStringList{"--skip-existing", "-o", out.path(), threePages});
            return run.standardError.contains("skipped");
        };
        QVERIFY(skipped({"--layout", "long", "--width", "1000"}));
        QVERIFY(skipped({"-s", "small"}));
        QVERIFY(!skipped({"--layout", "long", "--width", "1000", "--gap", "0"}));
        QVERIFY(!skipped({"--layout", "grid", "--width", "1000"}));
        QCOMPARE(QImage(out.filePath("three/grid-1.jpg")).width(), 3 * 1000 + 4 * 8);
    }

    // One TIFF holds every page, black and white in CCITT Group 4; WebP pictures are a page
    // each.
    void formatsBeyondJpgPngAndBmp() {
        QTemporaryDir out;
        const QString threePages = work.filePath("three.docx");
        QVERIFY(fixtures::writeFile(threePages, fixtures::portraitPages(3)));
        const ProgramRun tiff = runConvert(
            {"-f", "tiff", "--color", "mono", "--dpi", "100", "-o", out.path(), threePages});
        QCOMPARE(tiff.exitCode, 0);
        QVERIFY2(tiff.standardError.contains("converted, 3 pages, to " + out.filePath("three") +
                                             ": pages.tiff"),
                 qPrintable(tiff.standardError));
        std::unique_ptr<TIFF, decltype(&TIFFClose)> file(
            TIFFOpen(qPrintable(out.filePath("three/pages.tiff")), "r"), &TIFFClose);
        QVERIFY(file);
        QCOMPARE(int(TIFFNumberOfDirectories(file.get())), 3);
        std::uint32_t width = 0;
        std::uint16_t compression = 0;
        TIFFGetField(file.get(), TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(file.get(), TIFFTAG_COMPRESSION, &compression);
        QCOMPARE(width, std::uint32_t(827)); // A4 at 100 dpi
        QCOMPARE(compression, std::uint16_t(COMPRESSION_CCITTFAX4));

        QCOMPARE(
            runConvert({"-f", "webp", "--lossless", "--width", "500", "-o", out.path(), threePages})
                .exitCode,
            0);
        QCOMPARE(picturesUnder(out.path()).keys(),
                 (QStringList{"three/1.webp", "three/2.webp", "three/3.webp", "three/pages.tiff"}));
    }

    void twoJobsWriteTheSamePicturesAsOne() {
        QTemporaryDir one;
        QTemporaryDir two;
        QCOMPARE(runConvert({"-s", "small", "-o", one.path(), twoPages, landscape}).exitCode, 0);
        QCOMPARE(
            runConvert({"-s", "small", "-j", "2", "-o", two.path(), twoPages, landscape}).exitCode,
            0);
        const auto pictures = picturesUnder(one.path());
        // Two documents of two pages each make four pictures. Checking the count first matters,
        // because two runs that wrote nothing would also compare equal below.
        QCOMPARE(pictures.size(), 4);
        QCOMPARE(picturesUnder(two.path()), pictures);
    }

    void aFailedDocumentIsListedAndTheOthersConvert() {
        QTemporaryDir out;
        const QString empty = work.filePath("empty.docx");
        QVERIFY(fixtures::writeFile(empty, {}));
        // The empty file is given first, so the good document has to be converted after a failure,
        // not merely before one.
        const ProgramRun run = runConvert({"-s", "small", "-o", out.path(), empty, twoPages});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.standardError.contains("Not converted:\n  " + empty));
        // The pictures are .jpg because no -f is given, and nothing is listed for the empty
        // document.
        QCOMPARE(picturesUnder(out.path()).keys(),
                 (QStringList{"两页 report/1.jpg", "两页 report/2.jpg"}));
    }

    // Links are not followed, two documents of one name get folders of their own, and a
    // document converted again leaves exactly its pages.
    void theOutputFolderHoldsExactlyWhatWasAskedFor() {
        QTemporaryDir out;
        QTemporaryDir documents;
        // Lies outside the output folder and is reachable from it only through the link made
        // below. Its content shows afterwards whether the program wrote through that link.
        const QString victim = documents.filePath("victim.jpg");
        QVERIFY(fixtures::writeFile(victim, "precious"));
        const QString linked = documents.filePath("linked.docx");
        // This name and the next differ only in the extension, so both documents ask for the
        // folder "report". The page counts, 3 and 1, show which document ended up in which folder.
        const QString report = documents.filePath("report.doc");
        const QString reportX = documents.filePath("report.docx");
        QVERIFY(fixtures::writeFile(linked, fixtures::portraitPages(1)));
        QVERIFY(fixtures::writeFile(report, fixtures::portraitPages(3)));
        QVERIFY(fixtures::writeFile(reportX, fixtures::portraitPages(1)));
        QVERIFY(QDir(out.path()).mkdir("linked"));
        // The link sits exactly where the first page of linked.docx has to go, so the program
        // meets it when it comes to write that page.
        QVERIFY(QFile::link(victim, out.filePath("linked/1.jpg")));

        // The exit code is 1 because of linked.docx alone; both reports must still convert in the
        // same run.
        ProgramRun run = runConvert({"-s", "small", "-o", out.path(), linked, report, reportX});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.contains(linked + ": failed: " + out.filePath("linked/1.jpg") +
                                            " is a symbolic link"),
                 qPrintable(run.standardError));
        // report.doc comes first on the command line and gets the plain name, so report.docx gets
        // the numbered one.
        QVERIFY(run.standardError.contains(reportX + ": converted, 1 page, to " +
                                           out.filePath("report (2)")));
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("precious"));
        // "linked/1.jpg" is the link itself, still in place. "report (2)" sorts before "report/"
        // because a blank has a lower code than a slash, so the order here is part of the expected
        // value.
        QCOMPARE(picturesUnder(out.path()).keys(),
                 (QStringList{"linked/1.jpg", "report (2)/1.jpg", "report/1.jpg", "report/2.jpg",
                              "report/3.jpg"}));

        // The same document shrinks from three pages to one, so pages 2 and 3 of the earlier run
        // become leftovers that the next run has to remove.
        QVERIFY(fixtures::writeFile(report, fixtures::portraitPages(1)));
        run = runConvert({"-s", "small", "-o", out.path(), report});
        QCOMPARE(run.exitCode, 0);
        // Only the folder of the document in this run changes: "report (2)" keeps its picture
        // although report.docx was not given again.
        QCOMPARE(picturesUnder(out.path()).keys(),
                 (QStringList{"linked/1.jpg", "report (2)/1.jpg", "report/1.jpg"}));
    }

    // A file name that is not UTF-8 opens, and its folder keeps the name's bytes; what is shown
    // of it cannot move the terminal's cursor.
    void namesAreBytes() {
        QTemporaryDir out;
        const QByteArray folder = QFile::encodeName(work.path()) + "/";
        // The byte 0xE9 followed by a dot is not valid UTF-8, so this name cannot be carried in a
        // QString without loss. That is why the test keeps it as a QByteArray and uses the system
        // calls directly.
        const QByteArray latin = folder + "latin\xe9.docx";
        // ESC [2J is the control sequence that clears a terminal's screen. Unlike the other name
        // this one is valid UTF-8, so Qt can still find its files.
        const QByteArray escape = folder + "\x1b[2Jclear.docx";
        for (const QByteArray& name : {latin, escape}) {
            const QByteArray document = fixtures::portraitPages(1);
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, document.constData(), document.size()), document.size());
            ::close(fd);
        }
        // The names go through standard input because QProcess takes its arguments as QString,
        // which would not keep the 0xE9 byte. The second name has no newline after it, so the last
        // line of a list must count without one.
        const ProgramRun run = runConvert({"-s", "small", "-o", out.path(), "--files-from", "-"},
                                          latin + '\n' + escape);
        QCOMPARE(run.exitCode, 0);
        // The doubled backslash stands for a literal one: the message must show the four
        // characters \xe9 in place of the raw byte.
        QVERIFY2(run.standardError.contains("latin\\xe9.docx: converted"),
                 qPrintable(run.standardError));
        QVERIFY(run.standardError.contains("\\e[2Jclear.docx: converted"));
        QVERIFY(!run.standardError.contains(QChar(0x1b)));
        // Escaping applies to messages only: the folder on disk must carry the real ESC byte.
        QVERIFY(QFile::exists(
            QFile::decodeName(QFile::encodeName(out.path()) + "/\x1b[2Jclear/1.jpg")));
        const QByteArray picture = QFile::encodeName(out.path()) + "/latin\xe9/1.jpg";
        struct stat status {};
        QCOMPARE(::stat(picture.constData(), &status), 0);
        QVERIFY(status.st_size > 0);
        // Qt cannot name these files to remove them.
        const QByteArray pictures = QFile::encodeName(out.path()) + "/latin\xe9";
        // rmdir removes only an empty folder, so the picture and the program's two record files in
        // it have to go first. An entry left here would also keep the temporary folder around it
        // from being removed.
        for (const QByteArray& file : {latin, picture, pictures + "/.tessaly-complete.jpg.json",
                                       pictures + "/.tessaly-source"})
            ::unlink(file.constData());
        ::rmdir(pictures.constData());
    }

    // Cron jobs and containers often run with no locale at all: a Chinese name still converts.
    void chineseNamesConvertWhateverTheLocale_data() {
        QTest::addColumn<QStringList>("locale");
        QTest::newRow("none") << QStringList{};
        // LC_ALL takes precedence over LANG, so this row runs in the C locale in spite of the
        // UTF-8 value beside it.
        QTest::newRow("LC_ALL=C") << QStringList{"LC_ALL=C", "LANG=zh_CN.UTF-8"};
        QTest::newRow("a locale the system lacks") << QStringList{"LANG=xx_YY.ISO-8859-1"};
    }
    void chineseNamesConvertWhateverTheLocale() {
        QFETCH(QStringList, locale);
        // Starts empty instead of from the system's environment, otherwise the locale of whoever
        // runs the tests would leak in and the rows would no longer differ as intended.
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin:/bin");
        // Splits at the first equals sign only: "LC_ALL=C" becomes the name LC_ALL and the value
        // C, and a further equals sign would stay in the value.
        for (const QString& variable : locale)
            environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
        QTemporaryDir out;
        const ProgramRun run =
            runConvert({"-s", "small", "-o", out.path(), twoPages}, {}, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.standardError));
        QCOMPARE(picturesUnder(out.path()).keys(),
                 (QStringList{"两页 report/1.jpg", "两页 report/2.jpg"}));
    }

    void aSignalEndsTheProgramPromptlyAndLeavesNothing_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        // Schedulers warn with these before a time limit.
        QTest::newRow("SIGUSR1") << int(SIGUSR1);
        QTest::newRow("SIGUSR2") << int(SIGUSR2);
    }
    void aSignalEndsTheProgramPromptlyAndLeavesNothing() {
        QFETCH(int, signal);
        QTemporaryDir out;
        QTemporaryDir temporary;
        // Converted in the order of their paths: the quick one first.
        QTemporaryDir documents;
        const QString quick = documents.filePath("1-quick.docx");
        const QString slow = documents.filePath("2-slow.docx");
        QVERIFY(fixtures::writeFile(quick, fixtures::portraitPages(2)));
        QVERIFY(fixtures::writeFile(slow, fixtures::slowDocument()));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temporary.path());
        process.setProcessEnvironment(environment);
        // One at a time: once the quick one is converted, the office server works on the slow
        // one.
        process.start(QStringLiteral(TESSALY_CONVERT_PATH),
                      {"-j", "1", "-o", out.path(), slow, quick});
        QVERIFY(process.waitForStarted());
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT(
            (errors += process.readAllStandardError()).contains("converted, 2 pages"), 120000);
        const QList<qint64> servers = childrenOf(process.processId());
        QVERIFY(!servers.isEmpty());
        ::kill(static_cast<pid_t>(process.processId()), signal);
        // The slow document alone takes minutes: an end that waited for it misses this.
        QVERIFY(process.waitForFinished(60000));
        errors += process.readAllStandardError();
        QVERIFY2(errors.contains("Interrupted. Converted 1 of 2 documents"), errors.constData());
        // Ended by the signal, as a shell reports it: 128 + the signal.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), signal);
        for (qint64 server : servers)
            QVERIFY(!processExists(server));
        QVERIFY2(QDir(temporary.path()).isEmpty(),
                 qPrintable(QDir(temporary.path())
                                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                                .join(", ")));
        // Whatever is there is whole: the first document's pictures, none of the slow one's.
        QDirIterator pictures(out.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (pictures.hasNext()) {
            const QString file = pictures.next();
            // The folder's claim and the record of a finished document.
            if (QFileInfo(file).fileName().startsWith(QLatin1String(".tessaly")))
                continue;
            QCOMPARE(QImage(file).size(), QSize(2100, 2970));
        }
    }

    // A signal the program does not stop for leaves every stopping signal working.
    void aSignalDisablesNoOther_data() {
        QTest::addColumn<int>("first");
        QTest::newRow("SIGWINCH") << int(SIGWINCH);
        QTest::newRow("SIGURG") << int(SIGURG);
    }
    void aSignalDisablesNoOther() {
        QFETCH(int, first);
        QTemporaryDir out;
        const QString slow = work.filePath("slow.docx");
        QVERIFY(fixtures::writeFile(slow, fixtures::slowDocument()));
        QProcess process;
        process.start(QStringLiteral(TESSALY_CONVERT_PATH), {"-o", out.path(), slow});
        QVERIFY(process.waitForStarted());
        QList<qint64> servers;
        QTRY_VERIFY_WITH_TIMEOUT(!(servers = childrenOf(process.processId())).isEmpty(), 20000);
        ::kill(static_cast<pid_t>(process.processId()), first);
        // Taken before the stop is sent: a program that stopped for it would take SIGTERM for a
        // second signal, and end with another status.
        QTRY_VERIFY_WITH_TIMEOUT(!signalPending(process.processId(), first), 20000);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), int(SIGTERM));
        for (qint64 server : servers)
            QVERIFY(!processExists(server));
    }

    // A list still being written to standard input does not hold a stop back.
    void aSignalStopsWhileTheListIsRead() {
        QTemporaryDir out;
        // Standard input is a pipe the test holds open, and can see into.
        const QString list = work.filePath("list-being-written");
        QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
        const int writer = ::open(QFile::encodeName(list).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(writer >= 0);
        auto closeList = qScopeGuard([&] {
            ::close(writer);
            QFile::remove(list);
        });
        QProcess process;
        process.setStandardInputFile(list);
        process.start(QStringLiteral(TESSALY_CONVERT_PATH),
                      {"-o", out.path(), "--files-from", "-"});
        QVERIFY(process.waitForStarted());
        const QByteArray line = QFile::encodeName(twoPages) + '\n';
        QCOMPARE(::write(writer, line.constData(), line.size()), ssize_t(line.size()));
        // The program has read the line and waits for more of the list: the pipe stays open.
        const auto unread = [&] {
            int bytes = -1;
            return ::ioctl(writer, FIONREAD, &bytes) == 0 ? bytes : -1;
        };
        QTRY_COMPARE_WITH_TIMEOUT(unread(), 0, 20000);
        QCOMPARE(process.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), int(SIGTERM));
        QVERIFY(QDir(out.path()).isEmpty());
    }

    // A named pipe as the list whose writer never comes: the wait for it does not hold a stop
    // back, in a conversion or a check.
    void aSignalStopsTheWaitForAListsWriter_data() {
        QTest::addColumn<QString>("listOption");
        QTest::newRow("convert") << QStringLiteral("--files-from");
        // A check stopped halfway proved nothing: it ends by the signal, not as "some missing".
        QTest::newRow("check") << QStringLiteral("--check");
    }
    void aSignalStopsTheWaitForAListsWriter() {
        QFETCH(QString, listOption);
        QTemporaryDir out;
        const QString list = work.filePath("never-written");
        QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
        QProcess process;
        process.start(QStringLiteral(TESSALY_CONVERT_PATH), {"-o", out.path(), listOption, list});
        QVERIFY(process.waitForStarted());
        // The list is open, so the signals are watched by now.
        const auto listIsOpen = [&] {
            QDirIterator descriptors(QStringLiteral("/proc/%1/fd").arg(process.processId()),
                                     QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            while (descriptors.hasNext())
                if (QFileInfo(descriptors.next()).symLinkTarget() == list)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listIsOpen(), 20000);
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(process.exitCode(), int(SIGTERM));
        QVERIFY(QDir(out.path()).isEmpty());
        QFile::remove(list);
    }

    // `--report - | head -0`: the report's reader is gone. The program says so and stops the
    // batch, instead of dying of SIGPIPE or converting on without an account.
    void aReportThatCannotBeWrittenStopsTheBatch() {
        QTemporaryDir out;
        QProcess process;
        // The reader ends at once, as `head` does once it has its lines.
        process.start("bash", {"-c", "\"$@\" | true; exit ${PIPESTATUS[0]}", "bash",
                               TESSALY_CONVERT_PATH, "-s", "small", "-j", "1", "-o", out.path(),
                               "--report", "-", twoPages, landscape});
        // The limit is generous because real conversions run before bash can return; it guards
        // against a hang and is not a measure of speed.
        QVERIFY(process.waitForFinished(300000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // PIPESTATUS[0] passes on the status of the program, not that of `true`, which would hide
        // it. A death by SIGPIPE would show here as 128 + 13 = 141, so the value 1 proves that the
        // program handled the failed write itself.
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(errors.contains("cannot write the report on standard output: Broken pipe"),
                 qPrintable(errors));
    }

    void usageErrorsConvertNothing_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--fast"};
        QTest::newRow("unknown format") << QStringList{"-f", "gif"};
        QTest::newRow("unknown size") << QStringList{"--size", "tiny"};
        QTest::newRow("missing output folder") << QStringList{"-o", "/nonexistent/folder"};
    }
    void usageErrorsConvertNothing() {
        QFETCH(QStringList, arguments);
        QTemporaryDir out;
        QDir::setCurrent(out.path());
        const ProgramRun run = runConvert(arguments << twoPages);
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
        // The text is compared as a prefix that stops after the first digit of LibreOffice's
        // version, so updates that keep this digit do not break the test.
        QVERIFY(process.readAllStandardOutput().startsWith("Tessaly V8.2\nLibreOffice 2"));
    }

    // What a script or a scheduler learns from the status; an unfit machine is one where the
    // office server cannot start.
    void exitStatusTellsWhatHappened_data() {
        QTest::addColumn<QString>("server");    // TESSALY_OFFICE; empty: the real one
        QTest::addColumn<QString>("temporary"); // TMPDIR; empty: as the tests run
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // on standard error
        const QString empty = work.filePath("empty.docx");
        QTest::newRow("converted")
            << QString() << QString() << QStringList{twoPages} << 0 << QString();
        QTest::newRow("a document failed")
            << QString() << QString() << QStringList{twoPages, empty} << 1 << QString();
        QTest::newRow("usage") << QString() << QString() << QStringList{"--size", "huge", twoPages}
                               << 2 << "--help";
        // A read-only root without a writable /tmp: how the container was set up, so every
        // machine would fail the same way.
        QTest::newRow("no writable temporary folder")
            << QString() << twoPages << QStringList{twoPages} << 2
            << "the temporary folder " + twoPages + " cannot be written (Not a directory)";
        QTest::newRow("no server")
            << work.filePath("missing/tessaly-office") << QString() << QStringList{twoPages, empty}
            << 3 << "office server cannot be started";
        QTest::newRow("server ends at once")
            << QStringLiteral("/bin/false") << QString() << QStringList{twoPages} << 3
            << "office server cannot be started";
        QTest::newRow("no LibreOffice") << noLibreOffice << QString() << QStringList{twoPages} << 3
                                        << "office server cannot be started";
    }
    void exitStatusTellsWhatHappened() {
        QFETCH(QString, server);
        QFETCH(QString, temporary);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        QVERIFY(fixtures::writeFile(work.filePath("empty.docx"), {}));
        QTemporaryDir out;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!server.isEmpty())
            environment.insert("TESSALY_OFFICE", server);
        if (!temporary.isEmpty())
            environment.insert("TMPDIR", temporary);
        const ProgramRun run =
            runConvert(QStringList{"-s", "small", "-o", out.path()} + arguments, {}, environment);
        QVERIFY2(run.exitCode == status, qPrintable(run.standardError));
        QVERIFY2(run.standardError.contains(said), qPrintable(run.standardError));
        if (status == 3) {
            QVERIFY2(run.standardError.contains("office server cannot be started"),
                     qPrintable(run.standardError));
            QVERIFY(picturesUnder(out.path()).isEmpty());
        }
    }

    void quietAndVerbose_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");
        const QString empty = work.filePath("empty.docx");
        QTest::newRow("quiet, all converted")
            << QStringList{"-q", twoPages} << QStringList{} << QStringList{"converted"};
        // The search is case-sensitive, hence both spellings. The lower-case one also rules out
        // the "Not converted:" list, so in quiet mode the line of the failed document is all that
        // tells of it.
        QTest::newRow("quiet, one failed")
            << QStringList{"--quiet", twoPages, empty} << QStringList{empty + ": failed"}
            << QStringList{"converted", "Converted"};
        QTest::newRow("verbose") << QStringList{"-v", twoPages}
                                 << QStringList{twoPages + ": page 1 of 2 written",
                                                twoPages + ": page 2 of 2 written",
                                                twoPages + ": converted, 2 pages"}
                                 << QStringList{};
    }
    void quietAndVerbose() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        QVERIFY(fixtures::writeFile(work.filePath("empty.docx"), {}));
        QTemporaryDir out;
        const ProgramRun run = runConvert(QStringList{"-s", "small", "-o", out.path()} + arguments);
        // An empty `shown` asks for more than the absence of certain words: standard error must
        // hold nothing at all.
        if (shown.isEmpty())
            QVERIFY2(run.standardError.isEmpty(), qPrintable(run.standardError));
        for (const QString& text : shown)
            QVERIFY2(run.standardError.contains(text), qPrintable(run.standardError));
        for (const QString& text : notShown)
            QVERIFY2(!run.standardError.contains(text), qPrintable(run.standardError));
    }

    // On a terminal the progress line, redrawn in place, tells the rates and the time left.
    void aTerminalShowsRatesAndTimeLeft() {
        QTemporaryDir out;
        QStringList command{
            QStringLiteral(TESSALY_CONVERT_PATH), "-s", "small", "-j", "1", "-o", out.path()};
        for (int i = 1; i <= 3; ++i) {
            const QString document = work.filePath(QStringLiteral("bar%1.docx").arg(i));
            QVERIFY(fixtures::writeFile(document, fixtures::portraitPages(i)));
            command << document;
        }
        for (QString& word : command)
            word = QLatin1Char('\'') + word.replace("'", "'\\''") + QLatin1Char('\'');
        // script(1) runs the command on a pseudo-terminal and copies what it shows.
        QProcess terminal;
        terminal.start(QStringLiteral("script"),
                       {"--quiet", "--return", "--command", command.join(' '), "/dev/null"});
        terminal.closeWriteChannel();
        QVERIFY(terminal.waitForFinished(300000));
        const QString shown = QString::fromUtf8(terminal.readAllStandardOutput());
        QCOMPARE(terminal.exitCode(), 0);
        QVERIFY2(shown.contains("\r\033[K[####"), qPrintable(shown));
        // Once a document is done, the time left is an estimate, not a placeholder. A rate has
        // two decimals below 10 a second, one from there on.
        const QRegularExpression progress(QStringLiteral(
            "\\] [12]/3  (\\d\\.\\d\\d|\\d{2,}\\.\\d) docs/s  (\\d\\.\\d\\d|\\d{2,}\\.\\d) "
            "pages/s  ETA \\d+:\\d\\d  "));
        QVERIFY2(progress.match(shown).hasMatch(), qPrintable(shown));
        QVERIFY(shown.contains("Converted 3 of 3 documents"));
    }
};

// The guiless main creates a QCoreApplication, so the tests need no display; QImage works without
// one. The .moc include below is needed because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(ConvertProgramTest)
#include "tst_convert_program.moc"
