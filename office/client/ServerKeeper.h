#pragma once

#include "office/client/OfficeServer.h"
#include "office/client/ServerLease.h"

#include <QString>

#include <functional>
#include <memory>

#include <sys/types.h>

// The one owner of every office server's life: it starts them, keeps the warm ones, checks that
// a server still runs before lending it (as a ServerLease), takes servers back from their leases,
// replaces used-up ones and ends them all. Servers are started by a thread of its own that lives as
// long as the program: a server asks the kernel to end it when the thread that started it ends
// (PR_SET_PDEATHSIG), and a thread of a batch that started one must not take it down when the batch
// is over.
namespace office {

class ServerProcess;

class ServerKeeper {
public:
    // How a server is started: ServerProcess::start for the program's servers.
    using Starter =
        std::function<std::shared_ptr<ServerProcess>(const OfficeServerOptions&, QString&)>;

    static ServerKeeper& instance();
    // A keeper of servers started by `start`. Its state outlives it: see m_state.
    explicit ServerKeeper(Starter start);

    // A lease on a running server that can take another document: a waiting one when one is
    // still alive (or soon, when warmUp is starting one), else a new one (`started` then set).
    // Empty, with `error` set, when none can be started.
    ServerLease lend(const OfficeServerOptions& options, QString& error, bool& started);
    // Whether `server` can take another document: it runs (checked with the kernel, not
    // remembered), no call failed on it and it has not served its quota.
    bool usable(ServerProcess& server, const OfficeServerOptions& options);
    // Keeps `count` servers started and waiting.
    void warmUp(const OfficeServerOptions& options, int count);
    // How many servers run now, waiting or lent (checked with the kernel).
    int running();
    // Ends every server at once and starts none until allow() is called. It never waits for a
    // server being started: every listed server is killed first, then reaped; one whose start is
    // still under way is ended by its starter when the start returns.
    void endAll();
    void allow();

    // For a program that reaps orphans (PID 1 of a container): reaps the ended child `pid`. An
    // office server is collected by its owner, which keeps how it ended for the call that was
    // waiting on it; anything else is simply reaped. The check and the reaping are one step, so
    // that no server can be started under that number in between.
    void reapChild(pid_t pid);

    ServerKeeper(const ServerKeeper&) = delete;
    ServerKeeper& operator=(const ServerKeeper&) = delete;

private:
    friend class ServerLease;
    // A lease is done with `server`: it waits for the next thread while fewer than the warm-up
    // count wait, or ends.
    void takeBack(std::shared_ptr<ServerProcess> server, const OfficeServerOptions& options);

    struct State;
    // Never destroyed: its thread may be waiting while the program's statics go.
    State* m_state;
};

} // namespace office
