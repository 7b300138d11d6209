/*
 * Tests that one instance holds a local socket and that later starts yield to it. Two tests use
 * SingleInstance inside the test process, on a path in a temporary folder; the other two start the
 * real program through Program and watch the socket in its private runtime folder. They share
 * answers(), which tells a live listener from a mere socket file.
 */
#include "app/SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// Only catches a hang: a loaded machine can take long to start the program or to answer.
constexpr int kGuardMs = 120000;

// Leaves a socket file that nobody listens on, as a crashed instance does.
bool makeStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = path.toLocal8Bit();
    // Copies at most one byte less than sun_path holds, so the zeroed array keeps its final NUL; a
    // longer path would be cut.
    std::strncpy(address.sun_path, native.constData(), sizeof(address.sun_path) - 1);
    // Binding creates the file and closing the descriptor does not remove it. As listen() is not
    // called, a connection to the path is refused.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

// True once a connection succeeds within 200 ms. The short wait suits the tests that poll this
// until kGuardMs runs out.
bool answers(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(path);
    return socket.waitForConnected(200);
}

// Starts the real program with a private runtime folder, so that no instance of the person
// running the tests is touched.
class Program {
public:
    explicit Program(const QString& runtimeDir) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(TESSALY_PROGRAM), {});
    }
    // Kills instead of asking to quit, so the program has no chance to remove its socket, and
    // waits so that it has ended before the test goes on.
    ~Program() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QProcess& process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT
private slots:
    void secondClaimAsksTheFirstToComeForward();
    void socketOfACrashedInstanceIsTakenOver();
    void secondStartOfTheProgramEndsAndTheFirstStays();
    void startAfterTheFirstEndedIsAFirstStart();
};

void SingleInstanceTest::secondClaimAsksTheFirstToComeForward() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tessaly"));
    SingleInstance first(path);
    QSignalSpy forward(&first, &SingleInstance::activationRequested);
    QVERIFY(first.claim());

    SingleInstance second(path);
    QVERIFY(!second.claim());
    // Keeps the event loop running while it waits, so that the first instance can take in the
    // request.
    QTRY_COMPARE_WITH_TIMEOUT(forward.size(), 1, kGuardMs);
}

void SingleInstanceTest::socketOfACrashedInstanceIsTakenOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tessaly"));
    QVERIFY(makeStaleSocket(path));
    QVERIFY(!answers(path));

    SingleInstance first(path);
    QVERIFY(first.claim());
    QVERIFY(answers(path));
}

void SingleInstanceTest::secondStartOfTheProgramEndsAndTheFirstStays() {
    QTemporaryDir runtime;
    const QString socketPath = runtime.filePath(QStringLiteral("Tessaly"));
    Program first(runtime.path());
    // The first must hold the socket before the second starts, or the two would race for it.
    QTRY_VERIFY_WITH_TIMEOUT(answers(socketPath), kGuardMs);

    Program second(runtime.path());
    QVERIFY(second.process().waitForFinished(kGuardMs));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(first.running());

    // The running instance answers a request to come forward.
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    QVERIFY(socket.waitForConnected(kGuardMs));
    socket.write("activate\n");
    QTRY_VERIFY_WITH_TIMEOUT(socket.canReadLine(), kGuardMs);
    QCOMPARE(socket.readLine(), QByteArray("ok\n"));
}

void SingleInstanceTest::startAfterTheFirstEndedIsAFirstStart() {
    QTemporaryDir runtime;
    const QString socketPath = runtime.filePath(QStringLiteral("Tessaly"));
    {
        // Killed outright, the first instance leaves its socket behind.
        Program crashed(runtime.path());
        QTRY_VERIFY_WITH_TIMEOUT(answers(socketPath), kGuardMs);
    }
    // Proves that the next start meets a left-over file and not an empty folder.
    QVERIFY(QFile::exists(socketPath));

    Program next(runtime.path());
    QTRY_VERIFY_WITH_TIMEOUT(answers(socketPath), kGuardMs);
    QVERIFY(next.running());
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
