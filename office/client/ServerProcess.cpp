#include "office/client/ServerProcess.h"

#include "common/SystemCalls.h"
#include "common/WordDispIds.h"
#include "office/client/ServerExecutable.h"
#include "office/client/ServerFolder.h"
#include "office/client/SpawnSetup.h"
#include "office/protocol/ChannelIo.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace office {

using namespace automation;
using Clock = std::chrono::steady_clock;

namespace {

// Members that may load, lay out or export a document get the long time limit.
bool isDocumentWork(DISPID dispId, std::uint16_t kind) {
    namespace id = word_dispid;
    if (kind & DISPATCH_METHOD)
        return dispId == id::DocumentsOpen || dispId == id::SelectionGoTo ||
               dispId == id::PagesItem;
    return dispId == id::PageSetupOrientation || dispId == id::PagesCount ||
           dispId == id::PageEnhMetaFileBits || dispId == id::PanePages;
}

// The child's end of the channel lands on this descriptor.
constexpr int childChannelFd = 3;

// The server starts with nothing of the program's environment but the language settings: a
// document must not find the user's variables (in /proc/self/environ, for one) nor follow them.
std::vector<QByteArray> serverEnvironment() {
    // LibreOffice builds its configuration and each document's layout in malloc'd memory that
    // it touches page by page; in huge pages where the kernel offers them on request, a start
    // and a document take a fifth fewer page faults and about a sixth less processor time.
    // No PATH: the server sets its own, which leads nowhere, before LibreOffice starts.
    std::vector<QByteArray> kept = {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const QByteArray variable(*entry);
        const QByteArray name = variable.left(variable.indexOf('='));
        if (name == "LANG" || name == "LANGUAGE" || name.startsWith("LC_") || name == "TZ" ||
            name == "TESSALY_OFFICE_DEBUG")
            kept.push_back(variable);
    }
    return kept;
}

} // namespace

ServerProcess::ServerProcess(const OfficeServerOptions& options, ServerFolder folder)
    : m_options(options), m_folder(std::move(folder)) {}

ServerProcess::~ServerProcess() {
    terminate();
    if (m_channel >= 0)
        close(m_channel);
}

Result<std::shared_ptr<ServerProcess>> ServerProcess::start(const OfficeServerOptions& options) {
    const auto cannotStart = [](FailureCause cause, int error = 0) {
        return Failed(FailureReason::because(FailureKind::CannotStartServer, cause, error));
    };
    const QString executable = locateServerExecutable(options.serverPath);
    if (executable.isEmpty())
        return cannotStart(FailureCause::ServerProgramMissing);
    // The server links LibreOffice's libraries from its program folder: without them the loader
    // refuses to start it, and says why only on the server's standard error, which goes nowhere.
    const QString officeFolder = options.officePath.isEmpty()
                                     ? QStringLiteral("/usr/lib/libreoffice/program")
                                     : options.officePath;
    if (!QFileInfo(officeFolder).isDir()) {
        FailureReason missing = FailureReason::because(FailureKind::CannotStartServer,
                                                       FailureCause::OfficeNotInstalled);
        missing.causePath = officeFolder;
        return Failed(std::move(missing));
    }
    removeAbandonedServerFolders();
    Result<ServerFolder> folder = ServerFolder::make();
    if (!folder)
        return Failed(std::move(folder.error()));
    std::shared_ptr<ServerProcess> server(new ServerProcess(options, std::move(*folder)));

    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return cannotStart(FailureCause::NoServerChannel, errno);
    server->m_channel = ends[0];
    // Keep the child's end off the descriptor it is moved to, so that the move clears its
    // close-on-exec flag; it stays close-on-exec here so that servers started by other threads
    // do not inherit it and keep a dead server's channel open.
    const FileDescriptor childEnd(fcntl(ends[1], F_DUPFD_CLOEXEC, 10));
    const int duplicated = errno;
    close(ends[1]);
    if (!childEnd.isOpen())
        return cannotStart(FailureCause::NoServerChannel, duplicated);

    const QByteArray program = QFile::encodeName(executable);
    const QList<QByteArray> arguments = {
        program,
        "--channel-fd",
        QByteArray::number(childChannelFd),
        "--work-dir",
        QFile::encodeName(server->m_folder.path()),
        "--parent-pid",
        QByteArray::number(getpid()),
        "--memory-limit",
        QByteArray::number(static_cast<qulonglong>(options.memoryLimitBytes)),
    };
    QList<QByteArray> withOffice = arguments;
    if (!options.officePath.isEmpty())
        withOffice << "--office-path" << QFile::encodeName(options.officePath);
    if (options.lowestPriority)
        withOffice << "--lowest-priority";
    std::vector<char*> argv;
    for (const QByteArray& argument : withOffice)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);

    // Each set-up call answers with an errno value of its own (0 when it took): the first that
    // refuses is the start's reason, since a child started without it would not be the server
    // asked for.
    SpawnSetup setup;
    if (const int refused = setup.prepare(childEnd.get(), childChannelFd))
        return cannotStart(FailureCause::ServerNotRun, refused);
    const std::vector<QByteArray> environment = serverEnvironment();
    std::vector<char*> envp;
    for (const QByteArray& variable : environment)
        envp.push_back(const_cast<char*>(variable.constData()));
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), envp.data());
    if (spawned != 0)
        return cannotStart(FailureCause::ServerNotRun, spawned);
    {
        std::lock_guard lock(server->m_pidMutex);
        server->m_pid = pid;
    }
    // Taken before anyone but this thread knows the server, and before it is reaped: the number
    // still names it.
    server->m_pidFd.reset(pidfd_open(pid, 0));
    if (!server->m_pidFd.isOpen())
        return cannotStart(FailureCause::ServerNotWatched, errno);
    return server;
}

void ServerProcess::reapLocked() {
    if (m_pid <= 0)
        return;
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
}

void ServerProcess::collectEndedServer() {
    std::lock_guard lock(m_pidMutex);
    // A server that closed its end is on its way out; a few hundred milliseconds is plenty.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (collectIfEndedLocked())
            return;
        usleep(10 * 1000);
    }
}

void ServerProcess::terminate() {
    std::lock_guard lock(m_pidMutex);
    reapLocked();
    // The folder may hold a copy of a document: one that stays behind is said, not passed over.
    if (const Result<void> removed = m_folder.remove(); !removed && m_folderLeft)
        m_folderLeft(removed.error());
    // The channel stays open until destruction: a call waiting on it in another thread sees
    // the end of the stream and must not find its descriptor reused.
    if (m_channel >= 0)
        shutdown(m_channel, SHUT_RDWR);
}

void ServerProcess::kill() {
    if (m_pidFd.isOpen())
        pidfd_send_signal(m_pidFd.get(), SIGKILL, nullptr, 0);
}

bool ServerProcess::collectIfEndedLocked() {
    if (m_pid <= 0)
        return true;
    int status = 0;
    const pid_t ended = waitpid(m_pid, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR))
        return false;
    if (ended == m_pid) {
        m_endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        // Whatever it started goes with it; the group's number stays taken while it has members.
        ::kill(-m_pid, SIGKILL);
    }
    // Otherwise someone else reaped it: its number may already be another process's, so it
    // gets no signal.
    m_pid = 0;
    return true;
}

bool ServerProcess::isRunning() {
    std::lock_guard lock(m_pidMutex);
    return !collectIfEndedLocked();
}

pid_t ServerProcess::pid() const {
    std::lock_guard lock(m_pidMutex);
    return m_pid;
}

std::chrono::milliseconds ServerProcess::limitFor(DISPID dispId, std::uint16_t kind) const {
    return isDocumentWork(dispId, kind) ? m_options.documentTimeout : m_options.quickTimeout;
}

HRESULT ServerProcess::call(const wire::Request& request, wire::Reply& reply,
                            std::chrono::milliseconds limit) {
    QByteArray body;
    if (!wire::encodeRequest(request, body))
        return DISP_E_TYPEMISMATCH;
    std::lock_guard lock(m_callMutex);
    if (!isRunning())
        return RPC_E_DISCONNECTED;
    const Clock::time_point deadline = Clock::now() + limit;
    const QByteArray frame = wire::frame(body);
    wire::Transfer outcome =
        wire::sendAll(m_channel, frame.constData(), static_cast<size_t>(frame.size()), deadline,
                      request.attachedFile);
    if (outcome == wire::Transfer::Done)
        outcome = wire::receiveFrame(m_channel, body, deadline);
    if (outcome == wire::Transfer::Done && wire::decodeReply(body, reply)) {
        // Another document would be drawn with what this one left in the server: the server
        // finishes this document and is then ended, not lent again.
        if (reply.takesNoOtherDocument)
            m_spoiled = true;
        return S_OK;
    }
    // No answer, a late one or a garbled one: the server cannot be trusted with another call.
    m_spoiled = true;
    if (outcome == wire::Transfer::Closed)
        collectEndedServer();
    terminate();
    return outcome == wire::Transfer::TimedOut ? RPC_E_TIMEOUT : RPC_E_DISCONNECTED;
}

void ServerProcess::release(std::int32_t objectId) {
    wire::Request request;
    request.kind = wire::RequestKind::Release;
    request.objectId = objectId;
    QByteArray body;
    wire::encodeRequest(request, body);
    std::lock_guard lock(m_callMutex);
    if (!isRunning())
        return;
    const QByteArray frame = wire::frame(body);
    if (wire::sendAll(m_channel, frame.constData(), static_cast<size_t>(frame.size()),
                      Clock::now() + m_options.quickTimeout) != wire::Transfer::Done) {
        m_spoiled = true;
        terminate();
    }
}

} // namespace office
