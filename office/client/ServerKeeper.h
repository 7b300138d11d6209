#pragma once

#include "engine/automation/ServerPool.h"
#include "office/client/OfficeServer.h"

#include "common/Result.h"
#include <QList>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <sys/types.h>

// The one owner of the office servers' lives: the program makes one keeper, hands it to the
// "Word.Application" factory (registerOfficeServer) and to whatever decides how many servers to
// keep warm, and ends it. It starts the servers, keeps the warm ones, checks that a server still
// runs before lending it (as a ServerLease), takes servers back from their leases, replaces
// used-up ones and ends them all. Servers are started by a thread of its own that lives as long
// as the keeper: a server asks the kernel to end it when the thread that started it ends
// (PR_SET_PDEATHSIG), and a thread of a batch that started one must not take it down when the
// batch is over.
namespace office {

class ServerLease;
class ServerProcess;

class ServerKeeper : public automation::ServerPool {
public:
    // How a server is started: ServerProcess::start for the program's servers.
    using Starter =
        std::function<Result<std::shared_ptr<ServerProcess>>(const OfficeServerOptions&)>;

    // A keeper of servers started with `options` by `start` (empty: ServerProcess::start). It
    // keeps one server waiting for the next document until warmUp says how many.
    explicit ServerKeeper(OfficeServerOptions options = {}, Starter start = {});
    // Ends every server and waits for the starter thread. A lease still out may outlive the
    // keeper: its server is ended when it is given back.
    ~ServerKeeper() override;

    const OfficeServerOptions& options() const;

    // A lease on a running server that can take another document: a waiting one when one is
    // still alive (or soon, when warmUp is starting one), else a new one (`started` then set).
    // Why not, when none can be started.
    Result<ServerLease> lend(bool& started);
    // Keeps `count` servers started and waiting; waiting ones beyond it end.
    void warmUp(int count) override;
    // How many servers run now, waiting or lent (checked with the kernel).
    int running();
    // The process ids of the servers that run now, waiting or lent.
    QList<long> runningPids();
    // Ends every server at once and starts none again. It never waits for a server being
    // started: every listed server is killed first, then reaped; one whose start is still under
    // way is ended by its starter when the start returns.
    void endAll() override;

    // What the servers said of protection weaker than asked for (no network namespace, no
    // private memory folder), each text once, in the order first said.
    QStringList notices() const;
    void noteNotice(const QString& text);

    // For a program that reaps orphans (PID 1 of a container): reaps the ended child it is given.
    // An office server is collected by its owner, which keeps how it ended for the call that was
    // waiting on it; anything else is simply reaped. The check and the reaping are one step, so
    // that no server can be started under that number in between. The reaper may outlive the
    // keeper.
    std::function<void(pid_t)> childReaper() const;

    ServerKeeper(const ServerKeeper&) = delete;
    ServerKeeper& operator=(const ServerKeeper&) = delete;

private:
    friend class ServerLease;
    struct State;
    // Shared with the leases and the child reaper, which may outlive the keeper.
    std::shared_ptr<State> m_state;
};

} // namespace office
