#include "office/server/OrphanReaper.h"

#include "office/server/ServerCalls.h"

#include <chrono>
#include <set>
#include <thread>

#include <sys/wait.h>

namespace office::server {

namespace {

// One look at the ended children: those that were already waiting at the previous look are
// reaped. The kernel shows one ended child at a time without reaping it, the same one until
// it is reaped, so each look notes at most one newcomer.
std::set<pid_t> reapThoseLeftWaiting(const std::set<pid_t>& waitingBefore) {
    std::set<pid_t> waitingNow;
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
            break;
        if (!waitingBefore.contains(info.si_pid)) {
            waitingNow.insert(info.si_pid);
            break;
        }
        ::waitpid(info.si_pid, nullptr, WNOHANG);
    }
    return waitingNow;
}

} // namespace

Result<> becomeChildSubreaper() {
    if (serverCalls().becomeSubreaper() != 0)
        return Failed(FailureReason::ofSystemError(FailureKind::CannotStartServer, {}, errno));
    return {};
}

void reapOrphansInBackground() {
    std::thread([] {
        std::set<pid_t> waiting;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            waiting = reapThoseLeftWaiting(waiting);
        }
    }).detach();
}

} // namespace office::server
