// What the office server refuses or meets while it sets itself up and copies the document
// reaches the program as the system's own reason, whatever call the system refused.
#include "office/server/InheritedDescriptors.h"
#include "office/server/OrphanReaper.h"
#include "office/server/PrivateCopy.h"
#include "office/server/ProcessConfinement.h"
#include "office/server/ServerCalls.h"
#include "tests/office/DocxFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace office::server;
using namespace fixtures;

Q_DECLARE_METATYPE(FailureKind)

namespace {

// Puts the system's calls back when a test is done with its own.
class SavedCalls {
public:
    SavedCalls() : m_saved(serverCalls()) {}
    ~SavedCalls() { serverCalls() = m_saved; }
    SavedCalls(const SavedCalls&) = delete;
    SavedCalls& operator=(const SavedCalls&) = delete;
    const ServerCalls& saved() const { return m_saved; }

private:
    ServerCalls m_saved;
};

} // namespace

class ServerSetUpTest : public QObject {
    Q_OBJECT
private slots:
    // The document's copy: what cannot be read of it fails with the system's reason, never as a
    // missing file; what is no document of the kind, as what it is.
    void theCopysReasonIsTheSystems_data() {
        QTest::addColumn<QString>("source");     // what is handed over
        QTest::addColumn<int>("failingRead");    // the read that fails, counted from 1; 0: none
        QTest::addColumn<int>("error");          // that read's errno
        QTest::addColumn<bool>("privateFolder"); // whether the private folder is there
        QTest::addColumn<FailureKind>("kind");
        QTest::addColumn<int>("systemError");
        QTest::newRow("a document") << "docx" << 0 << 0 << true << FailureKind::None << 0;
        QTest::newRow("its head, EIO")
            << "docx" << 1 << EIO << true << FailureKind::CannotReadFile << EIO;
        QTest::newRow("its head, EACCES")
            << "docx" << 1 << EACCES << true << FailureKind::CannotReadFile << EACCES;
        QTest::newRow("while copying, EIO")
            << "docx" << 2 << EIO << true << FailureKind::CannotReadFile << EIO;
        QTest::newRow("a folder") << "folder" << 0 << 0 << true << FailureKind::FileMissing << 0;
        QTest::newRow("an empty file") << "empty" << 0 << 0 << true << FailureKind::FileEmpty << 0;
        QTest::newRow("no private folder to copy to (ENOENT)")
            << "docx" << 0 << 0 << false << FailureKind::CannotWriteFile << ENOENT;
    }
    void theCopysReasonIsTheSystems() {
        QFETCH(QString, source);
        QFETCH(int, failingRead);
        QFETCH(int, error);
        QFETCH(bool, privateFolder);
        QFETCH(FailureKind, kind);
        QFETCH(int, systemError);
        QTemporaryDir work;
        const QString document = work.filePath("report.docx");
        if (source == "docx")
            QVERIFY(writeFile(document, portraitPages(1)));
        if (source == "empty")
            QVERIFY(writeFile(document, {}));
        if (source == "folder")
            QVERIFY(QDir().mkdir(document));
        const QString copies = work.filePath("private");
        if (privateFolder)
            QVERIFY(QDir().mkdir(copies));
        const int fd = ::open(QFile::encodeName(document).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);

        SavedCalls saved;
        int reads = 0;
        serverCalls().readAt = [&, read = saved.saved().readAt](int descriptor, void* data,
                                                                size_t size, off_t offset) {
            if (++reads == failingRead) {
                errno = error;
                return ssize_t(-1);
            }
            return read(descriptor, data, size, offset);
        };
        const Result<QString> copy = makePrivateCopy(fd, document, copies);
        ::close(fd);
        if (kind == FailureKind::None) {
            QVERIFY2(copy, copy ? "" : qPrintable(copy.error().detail));
            QCOMPARE(*copy, copies + "/report.docx");
            QFile copied(*copy);
            QVERIFY(copied.open(QIODevice::ReadOnly));
            QCOMPARE(copied.readAll(), portraitPages(1));
            return;
        }
        QVERIFY(!copy);
        QCOMPARE(copy.error().kind, kind);
        QCOMPARE(copy.error().systemError, systemError);
        if (systemError != 0)
            QCOMPARE(copy.error().detail, QString::fromLocal8Bit(std::strerror(systemError)));
        QCOMPARE(copy.error().subject,
                 kind == FailureKind::CannotWriteFile ? copies + "/report.docx" : document);
        // Nothing half copied stays.
        if (privateFolder)
            QCOMPARE(QDir(copies).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList{});
    }

    // The set-up's steps fail with the system's reason; the server tells the program.
    void aRefusedSetUpStepHasTheSystemsReason_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("error");
        for (const char* step : {"memory cap", "memory cap read", "subreaper", "descriptors"})
            for (const int error : {EPERM, EINVAL})
                QTest::newRow(QByteArray(step) + ", " + (error == EPERM ? "EPERM" : "EINVAL"))
                    << step << error;
    }
    void aRefusedSetUpStepHasTheSystemsReason() {
        QFETCH(QString, step);
        QFETCH(int, error);
        SavedCalls saved;
        const auto refused = [error] {
            errno = error;
            return -1;
        };
        serverCalls().setLimit = [&](int, const rlimit*) {
            return step == "memory cap" ? refused() : 0;
        };
        serverCalls().getLimit = [&, get = saved.saved().getLimit](int resource, rlimit* limit) {
            return step == "memory cap read" ? refused() : get(resource, limit);
        };
        serverCalls().becomeSubreaper = refused;
        serverCalls().closeRange = [&](unsigned, unsigned) { return refused(); };
        const Result<> done = step.startsWith("memory cap") ? limitAddressSpace(1 << 30)
                              : step == "subreaper"         ? becomeChildSubreaper()
                                                            : closeInheritedDescriptors(INT_MAX);
        QVERIFY(!done);
        QCOMPARE(done.error().kind, FailureKind::CannotStartServer);
        QCOMPARE(done.error().systemError, error);
        QCOMPARE(done.error().detail, QString::fromLocal8Bit(std::strerror(error)));
    }

    // Only the privileged may raise a hard limit: a tighter one the server was started with
    // stays, and is the cap; a looser one is lowered to the cap.
    void theMemoryCapNeverRaisesAHardLimit_data() {
        QTest::addColumn<quint64>("hard");
        QTest::addColumn<quint64>("cap");
        QTest::newRow("no limit") << quint64(RLIM_INFINITY) << (quint64(4) << 30);
        QTest::newRow("a looser one") << (quint64(8) << 30) << (quint64(4) << 30);
        QTest::newRow("a tighter one") << (quint64(2) << 30) << (quint64(2) << 30);
    }
    void theMemoryCapNeverRaisesAHardLimit() {
        QFETCH(quint64, hard);
        QFETCH(quint64, cap);
        SavedCalls saved;
        rlimit asked{};
        serverCalls().getLimit = [&](int, rlimit* limit) {
            limit->rlim_cur = hard;
            limit->rlim_max = hard;
            return 0;
        };
        serverCalls().setLimit = [&](int resource, const rlimit* limit) {
            if (resource == RLIMIT_AS)
                asked = *limit;
            return 0;
        };
        QVERIFY(limitAddressSpace(std::uint64_t{4} << 30));
        QCOMPARE(quint64(asked.rlim_cur), cap);
        QCOMPARE(quint64(asked.rlim_max), cap);
    }
};

QTEST_GUILESS_MAIN(ServerSetUpTest)
#include "tst_serversetup.moc"
