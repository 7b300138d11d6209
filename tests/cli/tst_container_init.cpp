// tessaly-convert as the first process of a container (PID 1 of its PID namespace), where every
// orphan of the container becomes its child: a long run leaves no zombie behind.
#include "tests/office/DocxFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct ProcessEntry {
    long parent = 0;
    char state = '?';
};

// Every process of the system by its id: its parent and its state.
QHash<long, ProcessEntry> processTable() {
    QHash<long, ProcessEntry> table;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const long pid = entry.toLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...; the name may hold blanks, so read after its last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            table.insert(pid, {fields[1].toLong(), fields[0].isEmpty() ? '?' : fields[0][0]});
    }
    return table;
}

bool descendsFrom(const QHash<long, ProcessEntry>& table, long pid, long ancestor) {
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        if (pid == ancestor)
            return true;
        pid = table.value(pid).parent;
    }
    return false;
}

QStringList pidNamespaceRun() {
    return {QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc")};
}

} // namespace

class ContainerInitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QProcess probe;
        probe.start(QStringLiteral("unshare"), pidNamespaceRun() << QStringLiteral("true"));
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit ||
            probe.exitCode() != 0)
            QSKIP("this system does not let the test make a PID namespace (unshare --pid "
                  "--fork --mount-proc needs root or unprivileged user namespaces)");
    }

    // 120 documents, three office servers one after the other: zombies would grow by what
    // LibreOffice leaves at each start. One that is still unreaped seconds after it ended is
    // left behind; one that just ended is on its way out.
    void aLongRunAsPidOneLeavesNoZombie() {
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QByteArray document = fixtures::portraitPages(1);
        QStringList documents;
        for (int i = 1; i <= 120; ++i) {
            documents << work.filePath(
                QStringLiteral("doc%1.docx").arg(i, 3, 10, QLatin1Char('0')));
            QVERIFY(fixtures::writeFile(documents.last(), document));
        }
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        run.start(QStringLiteral("unshare"),
                  pidNamespaceRun()
                      << QStringLiteral(TESSALY_CONVERT_PATH) << QStringLiteral("--jobs")
                      << QStringLiteral("1") << QStringLiteral("--size") << QStringLiteral("small")
                      << QStringLiteral("--output") << out << documents);
        QVERIFY(run.waitForStarted());
        const long unsharePid = run.processId();

        constexpr qint64 kLeftBehindMs = 5000;
        QHash<long, qint64> zombieSince;
        QSet<long> leftBehind;
        QSet<long> seen;
        QElapsedTimer clock;
        clock.start();
        while (!run.waitForFinished(250)) {
            QVERIFY2(clock.elapsed() < 600000, "the run did not end");
            const QHash<long, ProcessEntry> table = processTable();
            QHash<long, qint64> still;
            for (auto it = table.begin(); it != table.end(); ++it) {
                if (it.value().state != 'Z' || !descendsFrom(table, it.key(), unsharePid))
                    continue;
                const qint64 since = zombieSince.value(it.key(), clock.elapsed());
                still.insert(it.key(), since);
                seen.insert(it.key());
                if (clock.elapsed() - since >= kLeftBehindMs)
                    leftBehind.insert(it.key());
            }
            zombieSince = still;
        }
        qInfo("zombies seen: %lld, left behind: %lld, at the end of the run: %lld",
              static_cast<long long>(seen.size()), static_cast<long long>(leftBehind.size()),
              static_cast<long long>(zombieSince.size()));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 120);
        QVERIFY2(leftBehind.isEmpty(),
                 qPrintable(QStringLiteral("%1 zombies left behind, %2 at the end of the run")
                                .arg(leftBehind.size())
                                .arg(zombieSince.size())));
    }
};

QTEST_GUILESS_MAIN(ContainerInitTest)
#include "tst_container_init.moc"
