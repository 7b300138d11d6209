#include "cli/InitReaper.h"

#include <chrono>
#include <thread>

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

void reapOrphansWhenInit(std::function<void(pid_t)> reap) {
    if (::getpid() != 1)
        return;
    std::thread([reap = std::move(reap)] {
        for (;;) {
            // Looks without reaping, so that an office server's end is collected by its owner.
            siginfo_t info{};
            if (::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
                if (errno != EINTR) // no child at the moment
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            }
            if (info.si_pid > 0)
                reap(info.si_pid);
        }
    }).detach();
}
