#include "office/server/ProcessConfinement.h"

#include "common/OfficeLimits.h"
#include "office/server/ServerCalls.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace office::server {

namespace {

bool writeProcFile(const char* path, const QByteArray& text) {
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

bool isolateNetwork() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        return false;
    // Without a mapping our own files would look foreign and creating one would fail; map the
    // user onto itself so that the private folder stays usable.
    writeProcFile("/proc/self/setgroups", "deny");
    return writeProcFile("/proc/self/uid_map",
                         QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1\n") &&
           writeProcFile("/proc/self/gid_map",
                         QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1\n");
}

bool privateWorkFolder(const char* workDir) {
    if (unshare(CLONE_NEWNS) != 0)
        return false;
    // Nothing mounted here may reach the namespace the program lives in.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    // Sized, so that a document's files cannot take more of the machine's memory than the
    // number of servers was planned for.
    const QByteArray options = "mode=0700,size=" + QByteArray::number(kPrivateFolderBytes);
    return mount("tmpfs", workDir, "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

bool dieWithParent(pid_t expectedParent) {
    // Set after the namespace change: a change of credentials clears the death signal.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        return false;
    // The parent may have died before the signal was armed.
    return getppid() == expectedParent;
}

void lowestCpuPriority() {
    setpriority(PRIO_PROCESS, 0, 19);
    sched_param parameters{};
    parameters.sched_priority = 0;
    sched_setscheduler(0, SCHED_IDLE, &parameters);
}

Result<> limitAddressSpace(std::uint64_t bytes) {
    rlimit limit{};
    if (serverCalls().getLimit(RLIMIT_AS, &limit) != 0)
        return Failed(FailureReason::ofSystemError(FailureKind::CannotStartServer, {}, errno));
    // Only the privileged may raise a hard limit: a tighter one is kept, as the cap it already is.
    const rlim_t cap = limit.rlim_max == RLIM_INFINITY ? static_cast<rlim_t>(bytes)
                                                       : std::min<rlim_t>(bytes, limit.rlim_max);
    limit.rlim_cur = cap;
    limit.rlim_max = cap;
    if (serverCalls().setLimit(RLIMIT_AS, &limit) != 0)
        return Failed(FailureReason::ofSystemError(FailureKind::CannotStartServer, {}, errno));
    return {};
}

} // namespace office::server
