// tessaly-convert when the system fails it: pictures that cannot be written or closed, folders a
// search cannot read, reports and records that cannot be written or are not files at all. Each
// failure fails what it touched with the system's words and makes the exit status 1; nothing
// vouches for what was not written.
#include "tests/cli/ProgramRun.h"
#include "tests/office/DocxFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Started {
    QStringList arguments;
    QMap<QString, QString> environment;
    QString standardOutputFile; // empty: captured
};

ProgramRun run(const Started& how, const QString& program = QStringLiteral(TESSALY_CONVERT_PATH)) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = how.environment.cbegin(); it != how.environment.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    if (!how.standardOutputFile.isEmpty())
        process.setStandardOutputFile(how.standardOutputFile);
    process.start(program, how.arguments);
    process.closeWriteChannel();
    if (!process.waitForFinished(300000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// Every file under `folder`, hidden ones included.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// Runs the program with `arguments` as a user whom permissions stop: as nobody (through
// setpriv) when the test runs as root, who reads everything, else as the test's own user.
// Empty when that cannot be done.
std::optional<ProgramRun> runAsUserPermissionsStop(const QStringList& arguments) {
    if (::geteuid() != 0)
        return run({arguments, {}, {}});
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        return std::nullopt;
    return run({QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                            QStringLiteral(TESSALY_CONVERT_PATH)} +
                    arguments,
                {},
                {}},
               setpriv);
}

} // namespace

class ProgramErrorsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir work;
    QString twoPages;

private slots:
    void initTestCase() {
        twoPages = work.filePath("report.docx");
        QVERIFY(fixtures::writeFile(twoPages, fixtures::portraitPages(2)));
    }

    // The writes of a picture fail, or only its close() does, as a full disk or a network file
    // system makes them fail: the document fails with the system's words, and neither a
    // picture nor a record that would vouch for one is left.
    void aPictureThatCannotBeWrittenFailsItsDocument_data() {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("said");
        QTest::newRow("full disk") << "write"
                                   << "No space left on device";
        QTest::newRow("close") << "close"
                               << "Input/output error";
    }
    void aPictureThatCannotBeWrittenFailsItsDocument() {
        QFETCH(QString, failing);
        QFETCH(QString, said);
        QTemporaryDir out;
        Started how;
        how.arguments = {"-o", out.path(), twoPages};
        how.environment = {{"LD_PRELOAD", QStringLiteral(TESSALY_FAILING_WRITES_PATH)},
                           {"TESSALY_TEST_FAILING", failing},
                           // The preloaded file comes before a sanitizer's run-time.
                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
        const ProgramRun ran = run(how);
        QCOMPARE(ran.exitCode, 1);
        QVERIFY2(ran.standardError.contains("report.docx: failed: cannot write") &&
                     ran.standardError.contains(said),
                 qPrintable(ran.standardError));
        QVERIFY2(filesUnder(out.path()).isEmpty(), qPrintable(filesUnder(out.path()).join(", ")));
    }

    // A folder that a search cannot look into is a failed entry of its own, not a silent gap.
    void aFolderThatCannotBeSearchedFailsTheRun() {
        QTemporaryDir tree;
        QTemporaryDir out;
        // Too deep for a path, and so for QTemporaryDir's own removal.
        const auto removeTree = qScopeGuard([&] { QProcess::execute("rm", {"-rf", tree.path()}); });
        QVERIFY(fixtures::writeFile(tree.filePath("top.docx"), fixtures::portraitPages(1)));
        // Nested deeper than a path may be long: made one step at a time from the folder above.
        const QByteArray step(200, 'd');
        int folder = ::open(QFile::encodeName(tree.path()).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(folder >= 0);
        for (int depth = 0; depth < 25; ++depth) {
            QCOMPARE(::mkdirat(folder, step.constData(), 0700), 0);
            const int inner = ::openat(folder, step.constData(), O_RDONLY | O_DIRECTORY);
            ::close(folder);
            folder = inner;
            QVERIFY(folder >= 0);
        }
        ::close(folder);
        const ProgramRun ran = run({{"-r", "-s", "small", "-o", out.path(), tree.path()}, {}, {}});
        QCOMPARE(ran.exitCode, 1);
        QVERIFY2(ran.standardError.contains("File name too long") &&
                     ran.standardError.contains("Converted 1 of 2 documents"),
                 qPrintable(ran.standardError));
        QCOMPARE(picturesUnder(out.path()).keys(), QStringList{"top/1.jpg"});
    }

    // What the program may not open fails with the system's reason: a document is not said to
    // be missing, a folder under -r is not left out. Run as a user the permissions stop.
    void whatCannotBeOpenedFailsWithTheSystemsReason() {
        QTemporaryDir tree;
        QTemporaryDir out;
        const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(tree.path(), everyone));
        QVERIFY(QFile::setPermissions(out.path(), everyone));
        QVERIFY(QFile::copy(twoPages, tree.filePath("locked.docx")));
        QVERIFY(QFile::setPermissions(tree.filePath("locked.docx"), {}));
        QVERIFY(QDir(tree.path()).mkdir("locked"));
        QVERIFY(QFile::setPermissions(tree.filePath("locked"), {}));
        const std::optional<ProgramRun> refused =
            runAsUserPermissionsStop({"-r", "-o", out.path(), tree.path()});
        if (!refused)
            QSKIP("root reads everything, and setpriv is not there to run as another user");
        const ProgramRun& ran = *refused;
        QCOMPARE(ran.exitCode, 1);
        QVERIFY2(ran.standardError.contains(
                     "locked.docx: failed: the file cannot be opened: Permission denied") &&
                     ran.standardError.contains(
                         "locked: failed: the folder cannot be read: Permission denied"),
                 qPrintable(ran.standardError));
    }

    // A record or a claim that the system does not let be read may well vouch for the pictures
    // or name the folder's document: --skip-existing and --check tell the system's reason, and
    // the folder stays as it is, rather than take it for none. Run as a user the permissions
    // stop.
    void aRecordOrClaimThatCannotBeReadIsTold_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("option");
        QTest::newRow("the record, --skip-existing") << ".tessaly-complete.jpg.json"
                                                     << "--skip-existing";
        QTest::newRow("the record, --check") << ".tessaly-complete.jpg.json"
                                             << "--check";
        QTest::newRow("the claim, --skip-existing") << ".tessaly-source"
                                                    << "--skip-existing";
        QTest::newRow("the claim, --check") << ".tessaly-source"
                                            << "--check";
    }
    void aRecordOrClaimThatCannotBeReadIsTold() {
        QFETCH(QString, file);
        QFETCH(QString, option);
        QTemporaryDir out;
        const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                              QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(out.path(), everyone));
        const QString document = work.filePath("guarded.docx");
        QVERIFY(QFile::exists(document) || QFile::copy(twoPages, document));
        QVERIFY(QFile::setPermissions(work.path(), everyone));
        QVERIFY(QFile::setPermissions(document, QFile::ReadOwner | QFile::ReadOther));
        const QStringList command = {"-s", "small", "-o", out.path(), document};
        QCOMPARE(run({command, {}, {}}).exitCode, 0);
        const QString unreadable = out.filePath("guarded/" + file);
        QVERIFY(QFile::setPermissions(unreadable, {}));
        const QStringList pictures = picturesUnder(out.path()).keys();

        // --check reads its list of documents itself.
        const QString list = work.filePath("guarded.txt");
        QVERIFY(fixtures::writeFile(list, QFile::encodeName(document) + '\n'));
        const std::optional<ProgramRun> refused = runAsUserPermissionsStop(
            option == "--check" ? QStringList{"--check", list, "-s", "small", "-o", out.path()}
                                : QStringList{option} + command);
        if (!refused)
            QSKIP("root reads everything, and setpriv is not there to run as another user");
        const ProgramRun& ran = *refused;
        QCOMPARE(ran.exitCode, 1);
        QVERIFY2(ran.standardError.contains("cannot read " + unreadable.toUtf8() +
                                            ": Permission denied"),
                 qPrintable(ran.standardError));
        QCOMPARE(picturesUnder(out.path()).keys(), pictures);
        QVERIFY(QFile::exists(unreadable));
    }

    // Where the kernel gives the office server no namespaces of its own, the user hears so once,
    // and the report keeps it.
    void weakerProtectionIsSaid() {
        QTemporaryDir out;
        const QString again = work.filePath("again.docx");
        QVERIFY(QFile::exists(again) || QFile::copy(twoPages, again));
        const QString unshare = QStandardPaths::findExecutable("unshare");
        if (unshare.isEmpty())
            QSKIP("unshare is not there to take the namespaces away");
        // A user namespace of its own that allows no further ones: the server cannot make any.
        const QString script =
            QStringLiteral("echo 0 > /proc/sys/user/max_user_namespaces || exit 99; exec \"$@\"");
        const ProgramRun ran = run({{"--user", "--map-root-user", "sh", "-c", script, "sh",
                                     QStringLiteral(TESSALY_CONVERT_PATH), "--report", "-", "-s",
                                     "small", "-o", out.path(), twoPages, twoPages},
                                    {},
                                    {}},
                                   unshare);
        if (ran.exitCode == 99 || ran.standardError.contains("unshare:"))
            QSKIP("no user namespace to take the others away in");
        QCOMPARE(ran.exitCode, 0);
        QCOMPARE(ran.standardError.count("runs with weaker protection: no network namespace"), 1);
        for (const QByteArray& line : ran.standardOutput.trimmed().split('\n'))
            QVERIFY2(line.contains("weaker protection"), line.constData());
    }

    // A report line that cannot be written is not lost without a word.
    void aReportThatCannotBeWrittenFailsTheRun() {
        QTemporaryDir out;
        const ProgramRun ran =
            run({{"--report", "-", "-s", "small", "-o", out.path(), twoPages}, {}, "/dev/full"});
        QCOMPARE(ran.exitCode, 1);
        QVERIFY2(ran.standardError.contains("No space left on device"),
                 qPrintable(ran.standardError));
    }

    // A named pipe where a report or a record belongs would hold the batch for ever: the report
    // is refused, and a record's name is no record.
    void aPipeUnderARecordsNameHoldsNothing() {
        QTemporaryDir out;
        const QString pipe = out.filePath("report.jsonl");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const ProgramRun refused = run({{"--report", pipe, "-o", out.path(), twoPages}, {}, {}});
        QCOMPARE(refused.exitCode, 2);
        QVERIFY2(refused.standardError.contains("not a regular file"),
                 qPrintable(refused.standardError));

        QVERIFY(QDir(out.path()).mkdir("report"));
        QCOMPARE(
            ::mkfifo(
                QFile::encodeName(out.filePath("report/.tessaly-complete.jpg.json")).constData(),
                0600),
            0);
        const ProgramRun skipping =
            run({{"--skip-existing", "-s", "small", "-o", out.path(), twoPages}, {}, {}});
        QCOMPARE(skipping.exitCode, 0);
        QVERIFY(skipping.standardError.contains("report.docx: converted, 2 pages"));
    }
};

QTEST_GUILESS_MAIN(ProgramErrorsTest)
#include "tst_program_errors.moc"
