// The processors and memory a batch may take, read from made-up /proc and /sys folders: a
// container's cgroup limits win over the host's when they are smaller.
#include "engine/batch/ContainerLimits.h"
#include "engine/batch/MachineCapacity.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Files = QMap<QString, QByteArray>;

// Held in 64 bits so that products such as 60 * GiB do not overflow.
constexpr std::uint64_t GiB = std::uint64_t{1} << 30;

QByteArray number(std::uint64_t value) {
    return QByteArray::number(static_cast<qulonglong>(value));
}

// A host with this much memory available and these processors in the affinity mask.
Files host(std::uint64_t availableGiB, const QByteArray& cpus) {
    // The wanted figures have neighbours that would give another answer: MemTotal is twice
    // MemAvailable, and the Cpus_allowed mask stays ff whatever list is passed. meminfo counts in
    // kB, so 20 GiB is written as 20971520.
    return {
        {"proc/meminfo", "MemTotal:       " + number(availableGiB * 2 * 1024 * 1024) +
                             " kB\nMemFree:          1000 kB\nMemAvailable:   " +
                             number(availableGiB * 1024 * 1024) + " kB\n"},
        {"proc/self/status", "Name:\ttessaly-convert\nCpus_allowed:\tff\nCpus_allowed_list:\t" +
                                 cpus + "\nMems_allowed_list:\t0\n"},
    };
}

// The fifth field is the mount point, and the file system type follows the lone dash. Group paths
// from proc/self/cgroup are looked up below that mount point.
const QByteArray kV2Mount =
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
    "rw,nsdelegate\n";
// The v1 controllers are mounted apart, cpu together with cpuacct, and are named in the options
// that end each line. The cgroup2 mount beside them holds no limits in the rows below.
const QByteArray kV1Mounts =
    "32 31 0:29 / /sys/fs/cgroup/cpu,cpuacct rw,relatime shared:8 - cgroup cgroup "
    "rw,cpu,cpuacct\n"
    "35 31 0:32 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n"
    "41 31 0:38 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

// insert replaces the value of a key already there, so more wins over files.
Files with(Files files, const Files& more) {
    for (auto it = more.begin(); it != more.end(); ++it)
        files.insert(it.key(), it.value());
    return files;
}

} // namespace

// Lets a test column carry the map. The alias matters here, since the comma in QMap<QString,
// QByteArray> would split the macro's argument.
Q_DECLARE_METATYPE(Files)

class ContainerLimitsTest : public QObject {
    Q_OBJECT

private slots:
    // A value set in the surrounding environment would take the place of the processor count and
    // change the jobs expected below.
    void initTestCase() { qunsetenv("TESSALY_JOBS"); }

    void limitsAndWhereTheyComeFrom_data() {
        QTest::addColumn<Files>("files");
        QTest::addColumn<int>("processors");
        QTest::addColumn<QString>("processorsFrom");
        QTest::addColumn<qulonglong>("memory");
        QTest::addColumn<QString>("memoryFrom");
        // The smaller of the processors and the servers the memory holds, but at least one;
        // jobsFrom names the bound that decided.
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QString>("jobsFrom");

        QTest::newRow("a machine without cgroups")
            << host(20, "0-7") << 8 << "the processors" << qulonglong(20 * GiB)
            << "the available memory" << 8 << "the processors";
        // Ranges and single numbers add up to 2 + 1 + 2 = 5; the highest number, 7, says nothing
        // about the count.
        QTest::newRow("affinity with gaps")
            << host(64, "0-1,4,6-7") << 5 << "the processors" << qulonglong(64 * GiB)
            << "the available memory" << 5 << "the processors";
        // The group's path continues the mount point. Half a GiB of the 3 GiB limit is in use,
        // which leaves 2.5 GiB, and memory.stat has no inactive_file line to give any back. The
        // quota divided by its period, 100000 / 100000, is one processor.
        QTest::newRow("cgroup v2: 3 GiB and one processor on a big node")
            << with(host(60, "0-15"),
                    {{"proc/self/mountinfo", kV2Mount},
                     {"proc/self/cgroup", "0::/kubepods/pod1/box\n"},
                     {"sys/fs/cgroup/kubepods/pod1/box/memory.max", number(3 * GiB)},
                     {"sys/fs/cgroup/kubepods/pod1/box/memory.current", number(GiB / 2)},
                     {"sys/fs/cgroup/kubepods/pod1/box/memory.stat", "anon 1000\n"},
                     {"sys/fs/cgroup/kubepods/pod1/box/cpu.max", "100000 100000\n"}})
            << 1 << "the cgroup's CPU quota" << qulonglong(3 * GiB - GiB / 2)
            << "the cgroup's memory limit" << 1 << "the cgroup's CPU quota";
        // The word max sets no bound, so the host's figures stand, and the GiB the group uses is
        // not taken off the 20.
        QTest::newRow("cgroup v2 without limits")
            << with(host(20, "0-3"), {{"proc/self/mountinfo", kV2Mount},
                                      {"proc/self/cgroup", "0::/user.slice\n"},
                                      {"sys/fs/cgroup/user.slice/memory.max", "max\n"},
                                      {"sys/fs/cgroup/user.slice/memory.current", number(GiB)},
                                      {"sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}})
            << 4 << "the processors" << qulonglong(20 * GiB) << "the available memory" << 4
            << "the processors";
        // The group itself is unlimited, so the bounds come from its parent, pod. Inactive page
        // cache does not count as used: 16 - (6 - 2) = 12 GiB. The quota of 250000 / 100000 = 2.5
        // processors is rounded up to 3.
        QTest::newRow("cgroup v2: limits set on the parent group, page cache not counted")
            << with(host(60, "0-15"),
                    {{"proc/self/mountinfo", kV2Mount},
                     {"proc/self/cgroup", "0::/pod/box\n"},
                     {"sys/fs/cgroup/pod/box/memory.max", "max\n"},
                     {"sys/fs/cgroup/pod/box/cpu.max", "max 100000\n"},
                     {"sys/fs/cgroup/pod/memory.max", number(16 * GiB)},
                     {"sys/fs/cgroup/pod/memory.current", number(6 * GiB)},
                     {"sys/fs/cgroup/pod/memory.stat", "anon 1\ninactive_file " + number(2 * GiB)},
                     {"sys/fs/cgroup/pod/cpu.max", "250000 100000\n"}})
            << 3 << "the cgroup's CPU quota" << qulonglong(12 * GiB) << "the cgroup's memory limit"
            << 3 << "the cgroup's CPU quota";
        // The path is / here, so the limits lie directly in the mount point. Without a memory.stat
        // the whole use counts: 9 - 1 = 8 GiB.
        QTest::newRow("cgroup v2 seen from inside its own namespace")
            << with(host(60, "0-15"), {{"proc/self/mountinfo", kV2Mount},
                                       {"proc/self/cgroup", "0::/\n"},
                                       {"sys/fs/cgroup/memory.max", number(9 * GiB)},
                                       {"sys/fs/cgroup/memory.current", number(GiB)},
                                       {"sys/fs/cgroup/cpu.max", "200000 100000\n"}})
            << 2 << "the cgroup's CPU quota" << qulonglong(8 * GiB) << "the cgroup's memory limit"
            << 2 << "the cgroup's CPU quota";
        // The same sums with v1's file names: 10 - (3 - 1) = 8 GiB, and 150000 / 100000 = 1.5
        // rounded up to 2. Each controller's path comes from its own line of proc/self/cgroup and
        // is looked up below its own mount.
        QTest::newRow("cgroup v1: memory and CPU limits")
            << with(
                   host(60, "0-15"),
                   {{"proc/self/mountinfo", kV1Mounts},
                    {"proc/self/cgroup", "4:memory:/docker/abc\n2:cpu,cpuacct:/docker/abc\n0::/\n"},
                    {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", number(10 * GiB)},
                    {"sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes", number(3 * GiB)},
                    {"sys/fs/cgroup/memory/docker/abc/memory.stat",
                     "cache 5\ntotal_inactive_file " + number(GiB) + "\n"},
                    {"sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "150000\n"},
                    {"sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}})
            << 2 << "the cgroup's CPU quota" << qulonglong(8 * GiB) << "the cgroup's memory limit"
            << 2 << "the cgroup's CPU quota";
        // Here unlimited is written in numbers: the memory limit is far above the host's 20 GiB,
        // and the quota is -1, which must not be divided into a processor count.
        QTest::newRow("cgroup v1 without limits, beside an empty v2 hierarchy")
            << with(host(20, "0-1"),
                    {{"proc/self/mountinfo", kV1Mounts},
                     {"proc/self/cgroup", "4:memory:/box\n2:cpu,cpuacct:/box\n0::/\n"},
                     {"sys/fs/cgroup/memory/box/memory.limit_in_bytes", "9223372036854771712\n"},
                     {"sys/fs/cgroup/memory/box/memory.usage_in_bytes", number(GiB)},
                     {"sys/fs/cgroup/cpu,cpuacct/box/cpu.cfs_quota_us", "-1\n"},
                     {"sys/fs/cgroup/cpu,cpuacct/box/cpu.cfs_period_us", "100000\n"}})
            << 2 << "the processors" << qulonglong(20 * GiB) << "the available memory" << 2
            << "the processors";
        // The quota allows 400000 / 100000 = 4 processors, the affinity only 2, and the smaller
        // one is also the source named.
        QTest::newRow("a quota above the affinity")
            << with(host(20, "0-1"), {{"proc/self/mountinfo", kV2Mount},
                                      {"proc/self/cgroup", "0::/box\n"},
                                      {"sys/fs/cgroup/box/cpu.max", "400000 100000\n"}})
            << 2 << "the processors" << qulonglong(20 * GiB) << "the available memory" << 2
            << "the processors";
        // An unsigned 1 GiB - 2 GiB would wrap to a huge number, so the remainder stops at 0. One
        // job is still allowed, and memory is named because it, not the four processors, decided.
        QTest::newRow("a group that uses more than its limit")
            << with(host(20, "0-3"), {{"proc/self/mountinfo", kV2Mount},
                                      {"proc/self/cgroup", "0::/box\n"},
                                      {"sys/fs/cgroup/box/memory.max", number(GiB)},
                                      {"sys/fs/cgroup/box/memory.current", number(2 * GiB)}})
            << 4 << "the processors" << qulonglong(0) << "the cgroup's memory limit" << 1
            << "the cgroup's memory limit";
    }

    void limitsAndWhereTheyComeFrom() {
        QFETCH(Files, files);
        QFETCH(int, processors);
        QFETCH(QString, processorsFrom);
        QFETCH(qulonglong, memory);
        QFETCH(QString, memoryFrom);
        QFETCH(int, jobs);
        QFETCH(QString, jobsFrom);

        QTemporaryDir root;
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = root.filePath(it.key());
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file closes at the end of each round, which flushes it before
            // readContainerLimits reads the tree.
            QCOMPARE(file.write(it.value()), it.value().size());
        }
        const ContainerLimits limits = readContainerLimits(root.path());
        QCOMPARE(limits.processors, processors);
        QCOMPARE(limitSourceText(limits.processorsFrom), processorsFrom);
        QCOMPARE(qulonglong(limits.memoryBytes), memory);
        QCOMPARE(limitSourceText(limits.memoryFrom), memoryFrom);
        const JobsLimit byDefault = defaultJobs(limits);
        QCOMPARE(byDefault.count, jobs);
        QCOMPARE(byDefault.source, jobsFrom);
    }

    void theSettingIsNamedWhenItCounts() {
        ContainerLimits limits;
        limits.processors = 8;
        limits.memoryBytes = 40 * GiB;
        // The setting takes the place of the processor count, not of the memory bound: 3 counts
        // although there are 8 processors, while 60 is cut to the whole servers that fit in 40
        // GiB.
        qputenv("TESSALY_JOBS", "3");
        QCOMPARE(defaultJobs(limits).count, 3);
        QCOMPARE(defaultJobs(limits).source, QStringLiteral("TESSALY_JOBS"));
        qputenv("TESSALY_JOBS", "60");
        QCOMPARE(defaultJobs(limits).count, int(40 * GiB / kServerReservationBytes));
        QCOMPARE(defaultJobs(limits).source, QStringLiteral("the available memory"));
        qunsetenv("TESSALY_JOBS");
    }

    // The servers are planned at their reservation, not at their cap: a pod of 4 GiB holds
    // three of the default, one of 3 GiB each, and always at least one.
    void theReservationDecidesHowManyServersFit_data() {
        QTest::addColumn<qulonglong>("memory");
        QTest::addColumn<qulonglong>("reservation");
        QTest::addColumn<int>("servers");
        // Three, not four, so the default reservation is above 1 GiB and at most 4/3 GiB. The
        // division rounds down: 4 / 3 gives 1 in the next row, and 1 / 3 in the last gives 0,
        // which is raised to 1.
        QTest::newRow("default") << qulonglong(4 * GiB) << qulonglong(kServerReservationBytes) << 3;
        QTest::newRow("bigger documents") << qulonglong(4 * GiB) << qulonglong(3 * GiB) << 1;
        QTest::newRow("smaller documents") << qulonglong(4 * GiB) << qulonglong(GiB / 2) << 8;
        QTest::newRow("less than one") << qulonglong(GiB) << qulonglong(3 * GiB) << 1;
    }
    void theReservationDecidesHowManyServersFit() {
        QFETCH(qulonglong, memory);
        QFETCH(qulonglong, reservation);
        QFETCH(int, servers);
        ContainerLimits limits;
        // Above the largest count expected, 8, so that memory decides in each row and both
        // functions must agree.
        limits.processors = 16;
        limits.memoryBytes = memory;
        QCOMPARE(serversMemoryAllows(limits, reservation).count, servers);
        QCOMPARE(defaultJobs(limits, reservation).count, servers);
    }
};

QTEST_MAIN(ContainerLimitsTest)
#include "tst_container_limits.moc"
