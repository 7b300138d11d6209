/*
 * Builds a Landlock rule set from three lists of paths and applies it to the running process. The
 * kernel's version decides which rights are handled, that is, denied unless a rule grants them;
 * each listed path then gets its rule, and the set is enforced last, once complete. A failure
 * before that returns with its cause and leaves file access unrestricted.
 */
#include "office/server/FileSystemConfinement.h"

#include "common/SystemCalls.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace office::server {

namespace {

// The kernel's interface, written out here: the system's headers may be older than the kernel.
struct RulesetAttributes {
    std::uint64_t handledAccessFs = 0;
    std::uint64_t handledAccessNet = 0;
    std::uint64_t scoped = 0;
};

// Packed to 12 bytes like the kernel's own structure: an 8-byte mask and a 4-byte descriptor, with
// no padding after them.
struct PathBeneath {
    std::uint64_t allowedAccess;
    std::int32_t parentFd;
} __attribute__((packed));

constexpr unsigned createRulesetVersion = 1u << 0;
constexpr int rulePathBeneath = 1;

constexpr std::uint64_t execute = 1ull << 0;
constexpr std::uint64_t writeFile = 1ull << 1;
constexpr std::uint64_t readFile = 1ull << 2;
constexpr std::uint64_t readDir = 1ull << 3;
constexpr std::uint64_t removeDir = 1ull << 4;
constexpr std::uint64_t removeFile = 1ull << 5;
constexpr std::uint64_t makeChar = 1ull << 6;
constexpr std::uint64_t makeDir = 1ull << 7;
constexpr std::uint64_t makeReg = 1ull << 8;
constexpr std::uint64_t makeSock = 1ull << 9;
constexpr std::uint64_t makeFifo = 1ull << 10;
constexpr std::uint64_t makeBlock = 1ull << 11;
constexpr std::uint64_t makeSym = 1ull << 12;
constexpr std::uint64_t refer = 1ull << 13;    // version 2
constexpr std::uint64_t truncate = 1ull << 14; // version 3
constexpr std::uint64_t ioctlDev = 1ull << 15; // version 5

constexpr std::uint64_t scopeAbstractUnixSocket = 1ull << 0; // version 6
constexpr std::uint64_t scopeSignal = 1ull << 1;             // version 6

// Every file-system right the kernel of `version` knows: whatever is not handled stays allowed.
std::uint64_t handledRights(int version) {
    // The kernel refuses a set that names a right it does not know, so later bits join by version:
    // version 3 gives bits 0 to 14 (0x7fff), without ioctlDev.
    std::uint64_t rights = execute | writeFile | readFile | readDir | removeDir | removeFile |
                           makeChar | makeDir | makeReg | makeSock | makeFifo | makeBlock | makeSym;
    if (version >= 2)
        rights |= refer;
    if (version >= 3)
        rights |= truncate;
    if (version >= 5)
        rights |= ioctlDev;
    return rights;
}

constexpr std::uint64_t fileReadRights = readFile;
constexpr std::uint64_t folderReadRights = readFile | readDir;

tl::unexpected<FailureReason> cannotConfine(FailureCause cause, int error,
                                            const QString& path = {}) {
    FailureReason reason = FailureReason::because(FailureKind::CannotStartServer, cause, error);
    reason.causePath = path;
    return Failed(std::move(reason));
}

// Adds a rule for `path`; a path that does not exist is no error. Rights that only make sense
// on folders are dropped for a file.
Result<void> allow(int ruleset, const QString& path, std::uint64_t rights) {
    // The rule needs only a handle that identifies the file, so O_PATH does, even where the file
    // itself may not be read.
    const FileDescriptor target(open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC));
    if (target.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return cannotConfine(FailureCause::ConfinementPathUnopenable, errno, path);
    }
    struct stat status {};
    if (fstat(target.get(), &status) != 0)
        return {};
    // The kernel refuses folder rights on a file: a single readable file asked for with readFile |
    // readDir keeps readFile alone.
    if (!S_ISDIR(status.st_mode))
        rights &= readFile | writeFile | execute | truncate | ioctlDev;
    PathBeneath rule{rights, target.get()};
    if (syscall(SYS_landlock_add_rule, ruleset, rulePathBeneath, &rule, 0) != 0)
        return cannotConfine(FailureCause::ConfinementRuleRefused, errno, path);
    return {};
}

} // namespace

int landlockVersion() {
    // With this flag, a null structure and size 0, the call creates nothing and returns the
    // version; -1, from a kernel without Landlock or with it disabled, becomes 0.
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, createRulesetVersion);
    return version > 0 ? static_cast<int>(version) : 0;
}

// Call it before other threads start: enforcement covers the calling thread and what it creates
// later. Files already open keep their access.
Result<void> confineFileSystem(const FileSystemView& view) {
    const int version = landlockVersion();
    if (version == 0)
        return cannotConfine(FailureCause::NoLandlock, 0);
    const std::uint64_t handled = handledRights(version);
    RulesetAttributes attributes;
    attributes.handledAccessFs = handled;
    // Nothing outside the server may be signalled or reached through an abstract socket.
    if (version >= 6)
        attributes.scoped = scopeAbstractUnixSocket | scopeSignal;
    // An older kernel accepts this longer structure only while the fields it does not know are
    // zero, hence `scoped` is set from version 6 only.
    const FileDescriptor ruleset(
        static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0)));
    if (ruleset.get() < 0)
        return cannotConfine(FailureCause::NoConfinementRuleSet, errno);
    // Execute is handled but granted by none of the three lists, so no program file can be
    // executed once the set is enforced.
    const std::uint64_t writableRights = handled & ~execute;
    for (const QString& path : view.readable)
        if (Result<void> allowed = allow(ruleset.get(), path, folderReadRights | fileReadRights);
            !allowed)
            return allowed;
    for (const QString& path : view.writable)
        if (Result<void> allowed = allow(ruleset.get(), path, writableRights); !allowed)
            return allowed;
    // Without ioctlDev, device-specific ioctls on devices opened later are refused from version 5
    // on.
    for (const QString& path : view.devices)
        if (Result<void> allowed = allow(ruleset.get(), path, (readFile | writeFile) & handled);
            !allowed)
            return allowed;
    // Required to confine without privileges; also keeps anything started from gaining any.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0)
        return cannotConfine(FailureCause::ConfinementRefused, errno);
    return {};
}

} // namespace office::server
