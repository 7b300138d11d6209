#include "engine/batch/ContainerLimits.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>
#include <optional>
#include <sched.h>
#include <thread>

namespace {

constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

QByteArray readWhole(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<std::uint64_t> readNumber(const QString& path) {
    bool ok = false;
    const std::uint64_t value = readWhole(path).trimmed().toULongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// The value of `key` in a "key value [unit]" file such as memory.stat or meminfo, or 0.
std::uint64_t statValue(const QString& path, const QByteArray& key) {
    for (const QByteArray& line : readWhole(path).split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2 && fields[0] == key)
            return fields[1].toULongLong();
    }
    return 0;
}

// How many processors a list such as "0-3,8,10-11" names; 0 when it names none.
int countListedProcessors(const QByteArray& list) {
    int count = 0;
    for (const QByteArray& range : list.trimmed().split(',')) {
        const QList<QByteArray> ends = range.split('-');
        bool firstOk = false;
        bool lastOk = false;
        const int first = ends[0].toInt(&firstOk);
        const int last = ends.size() == 2 ? ends[1].toInt(&lastOk) : first;
        if (firstOk && (ends.size() == 1 || lastOk) && last >= first)
            count += last - first + 1;
    }
    return count;
}

int affinityProcessors(const QString& root) {
    for (const QByteArray& line : readWhole(root + QStringLiteral("/proc/self/status")).split('\n'))
        if (line.startsWith("Cpus_allowed_list:"))
            if (const int count = countListedProcessors(line.mid(line.indexOf(':') + 1)); count > 0)
                return count;
    if (root == QStringLiteral("/")) {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::uint64_t availableMemory(const QString& root) {
    const std::uint64_t kib = statValue(root + QStringLiteral("/proc/meminfo"), "MemAvailable:");
    return kib * 1024;
}

// mountinfo writes blanks and a few other characters as octal escapes.
QString unescapeMountPath(const QByteArray& field) {
    QByteArray path;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                path += static_cast<char>(code);
                i += 3;
                continue;
            }
        }
        path += field[i];
    }
    return QFile::decodeName(path);
}

struct CgroupMount {
    QString root;  // the folder of the hierarchy that is mounted
    QString point; // where it is mounted
    bool version2 = false;
    QList<QByteArray> controllers; // v1: the controllers of the hierarchy
};

QList<CgroupMount> cgroupMounts(const QString& root) {
    QList<CgroupMount> mounts;
    for (const QByteArray& line :
         readWhole(root + QStringLiteral("/proc/self/mountinfo")).split('\n')) {
        // id parent major:minor root point options [optional fields] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (dash < 6 || dash + 1 >= fields.size())
            continue;
        const QByteArray& type = fields[dash + 1];
        if (type != "cgroup" && type != "cgroup2")
            continue;
        CgroupMount mount;
        mount.root = unescapeMountPath(fields[3]);
        mount.point = unescapeMountPath(fields[4]);
        mount.version2 = type == "cgroup2";
        if (!mount.version2 && dash + 3 < fields.size())
            mount.controllers = fields[dash + 3].trimmed().split(',');
        mounts << mount;
    }
    return mounts;
}

// The folders of the process's control group that limit `controller` ("" for the v2 hierarchy),
// from its own up to the top of what is mounted: a limit set above applies below as well.
QStringList cgroupFolders(const QString& root, const QList<CgroupMount>& mounts,
                          const QByteArray& controller) {
    for (const QByteArray& line :
         readWhole(root + QStringLiteral("/proc/self/cgroup")).split('\n')) {
        // hierarchy-id:controllers:path
        const qsizetype first = line.indexOf(':');
        const qsizetype second = line.indexOf(':', first + 1);
        if (first < 0 || second < 0)
            continue;
        const QList<QByteArray> controllers = line.mid(first + 1, second - first - 1).split(',');
        const bool version2 = line.left(first) == "0" && controllers == QList<QByteArray>{""};
        if (controller.isEmpty() != version2 || (!version2 && !controllers.contains(controller)))
            continue;
        const QString path = QFile::decodeName(line.mid(second + 1).trimmed());
        for (const CgroupMount& mount : mounts) {
            if (mount.version2 != version2 ||
                (!version2 && !mount.controllers.contains(controller)))
                continue;
            // The mount may show a folder deeper in the hierarchy than the root (a container's
            // own group): only what lies below it is reachable through it.
            QString relative = path;
            if (mount.root != QStringLiteral("/")) {
                if (path == mount.root)
                    relative.clear();
                else if (path.startsWith(mount.root + QLatin1Char('/')))
                    relative = path.mid(mount.root.size());
                else
                    relative.clear();
            }
            QStringList folders;
            QString folder = QDir::cleanPath(root + QLatin1Char('/') + mount.point +
                                             QLatin1Char('/') + relative);
            const QString top = QDir::cleanPath(root + QLatin1Char('/') + mount.point);
            for (;;) {
                folders << folder;
                if (folder == top || !folder.startsWith(top))
                    break;
                folder = QDir::cleanPath(folder + QStringLiteral("/.."));
            }
            return folders;
        }
    }
    return {};
}

// Memory the group may still take: its limit less what it uses, not counting the page cache it
// can drop. kNoLimit when it sets none.
std::uint64_t groupMemory(const QString& folder, bool version2) {
    const auto limit = readNumber(folder + (version2 ? QStringLiteral("/memory.max")
                                                     : QStringLiteral("/memory.limit_in_bytes")));
    if (!limit)
        return kNoLimit; // "max", or no memory controller here
    const std::uint64_t used =
        readNumber(folder + (version2 ? QStringLiteral("/memory.current")
                                      : QStringLiteral("/memory.usage_in_bytes")))
            .value_or(0);
    const std::uint64_t droppable = statValue(folder + QStringLiteral("/memory.stat"),
                                              version2 ? "inactive_file" : "total_inactive_file");
    const std::uint64_t held = used > droppable ? used - droppable : 0;
    return *limit > held ? *limit - held : 0;
}

// Whole processors the group's quota gives, rounded up; 0 when it sets none.
int groupProcessors(const QString& folder, bool version2) {
    std::int64_t quota = -1;
    std::int64_t period = 0;
    if (version2) {
        const QList<QByteArray> fields =
            readWhole(folder + QStringLiteral("/cpu.max")).simplified().split(' ');
        if (fields.size() == 2 && fields[0] != "max") {
            quota = fields[0].toLongLong();
            period = fields[1].toLongLong();
        }
    } else {
        quota = readWhole(folder + QStringLiteral("/cpu.cfs_quota_us")).trimmed().toLongLong();
        period = readWhole(folder + QStringLiteral("/cpu.cfs_period_us")).trimmed().toLongLong();
    }
    if (quota <= 0 || period <= 0)
        return 0;
    return static_cast<int>((quota + period - 1) / period);
}

} // namespace

ContainerLimits readContainerLimits(const QString& root) {
    ContainerLimits limits;
    limits.processors = affinityProcessors(root);
    limits.memoryBytes = availableMemory(root);

    const QList<CgroupMount> mounts = cgroupMounts(root);
    std::uint64_t groupBytes = kNoLimit;
    int groupCpus = 0;
    const auto consider = [&](const QByteArray& controller, bool version2) {
        for (const QString& folder : cgroupFolders(root, mounts, controller)) {
            if (controller.isEmpty() || controller == "memory")
                groupBytes = std::min(groupBytes, groupMemory(folder, version2));
            if (controller.isEmpty() || controller == "cpu")
                if (const int cpus = groupProcessors(folder, version2); cpus > 0)
                    groupCpus = groupCpus > 0 ? std::min(groupCpus, cpus) : cpus;
        }
    };
    // A hybrid system mounts both: each may hold limits.
    consider({}, true);
    consider("memory", false);
    consider("cpu", false);

    if (groupCpus > 0 && groupCpus < limits.processors) {
        limits.processors = groupCpus;
        limits.processorsFrom = LimitSource::CgroupCpuQuota;
    }
    if (groupBytes != kNoLimit && (limits.memoryBytes == 0 || groupBytes < limits.memoryBytes)) {
        limits.memoryBytes = groupBytes;
        limits.memoryFrom = LimitSource::CgroupMemoryLimit;
    }
    return limits;
}

QString limitSourceText(LimitSource source) {
    switch (source) {
    case LimitSource::Processors:
        return QStringLiteral("the processors");
    case LimitSource::CgroupCpuQuota:
        return QStringLiteral("the cgroup's CPU quota");
    case LimitSource::AvailableMemory:
        return QStringLiteral("the available memory");
    case LimitSource::CgroupMemoryLimit:
        return QStringLiteral("the cgroup's memory limit");
    }
    return {};
}
