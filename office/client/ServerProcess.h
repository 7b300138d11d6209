#pragma once

#include "common/Result.h"
#include "common/SystemCalls.h"
#include "office/client/OfficeServer.h"
#include "office/client/ServerFolder.h"
#include "office/protocol/WireProtocol.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include <sys/types.h>

// One running tessaly-office and the channel to it. Calls are made by the thread that owns the
// server; terminate() may come from any thread and makes a waiting call fail at once.
namespace office {

class ServerProcess {
public:
    // Starts the server in a fresh private folder (mode 0700), or says why it cannot be started.
    static Result<std::shared_ptr<ServerProcess>> start(const OfficeServerOptions& options);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Sends `request`, with its attached file, and waits up to `limit` for the reply.
    // RPC_E_TIMEOUT (the server is then killed) or RPC_E_DISCONNECTED when no reply comes.
    automation::HRESULT call(const wire::Request& request, wire::Reply& reply,
                             std::chrono::milliseconds limit);
    // Tells the server that the program dropped an object; no answer is awaited.
    void release(std::int32_t objectId);
    // The time limit for a member call, by how much work Word's member may do.
    std::chrono::milliseconds limitFor(automation::DISPID dispId, std::uint16_t kind) const;
    const OfficeServerOptions& options() const { return m_options; }

    // Kills the server with everything it started, reaps it and removes its private folder.
    // Idempotent and thread-safe.
    void terminate();
    // Kills the server's process at once, taking no lock and waiting for nothing, so that a
    // call waiting on it fails; terminate() still reaps it and removes its folder. Safe from any
    // thread at any time: the signal goes through the process's own descriptor, never to a
    // number another process may have taken since.
    void kill();
    // Whether the process still runs, asked of the kernel: a server that ended by itself is
    // collected here, and how it ended is kept.
    bool isRunning();
    pid_t pid() const;
    // The signal that ended the server by itself (a crash, or a kill from outside), or 0 when it
    // exited, is still running or was ended by the program.
    int endSignal() const { return m_endSignal; }

    // Told when terminate() could not remove the private folder, with why (CannotRemoveFolder).
    // Set once, before the server is handed out.
    void setFolderLeftNotice(std::function<void(const FailureReason&)> notice) {
        m_folderLeft = std::move(notice);
    }

    // Set when a call failed: the next document gets a fresh server.
    void markSpoiled() { m_spoiled = true; }
    bool isSpoiled() const { return m_spoiled; }
    int applicationsCreated() const { return m_applications; }
    void countApplication() { ++m_applications; }

private:
    ServerProcess(const OfficeServerOptions& options, ServerFolder folder);
    void reapLocked();
    // Collects the server if it has ended; the caller holds m_pidMutex. True when it had.
    bool collectIfEndedLocked();
    // After the channel closed: gives the server a moment to end by itself, so that the signal
    // that ended it is known, then ends it anyway.
    void collectEndedServer();

    OfficeServerOptions m_options;
    ServerFolder m_folder;
    int m_channel = -1;
    std::mutex m_callMutex;        // one call at a time on the channel
    mutable std::mutex m_pidMutex; // guards m_pid against kill/reap from several threads
    pid_t m_pid = 0;
    FileDescriptor m_pidFd; // set once, before the server is handed out
    std::atomic<bool> m_spoiled{false};
    std::atomic<int> m_endSignal{0};
    int m_applications = 0;
    std::function<void(const FailureReason&)> m_folderLeft;
};

} // namespace office
