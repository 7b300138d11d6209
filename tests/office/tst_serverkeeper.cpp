// The keeper of the office servers when the program ends while a server is being started: the
// end waits for no start, kills what runs at once and ends what a start brings late.

#include "office/client/ServerKeeper.h"
#include "office/client/ServerLease.h"
#include "office/client/ServerProcess.h"
#include "tests/office/OfficeTestKit.h"

#include <QScopeGuard>
#include <QTest>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A start that the test holds: the second start waits until the test lets it go on.
struct HeldStart {
    std::atomic<int> starts{0};
    std::promise<void> reached;
    std::promise<void> released;
    std::shared_future<void> release = released.get_future().share();
};

// The lease lent, or an empty one with why not in `error`.
office::ServerLease leaseOf(Result<office::ServerLease> lent, QString& error) {
    if (!lent) {
        error = lent.error().english();
        return {};
    }
    return std::move(*lent);
}

} // namespace

class ServerKeeperTest : public QObject {
    Q_OBJECT
private slots:
    void endingAllWaitsForNoServerBeingStarted_data() {
        QTest::addColumn<bool>("warmingUp");
        QTest::newRow("lent") << false;
        QTest::newRow("warming up") << true;
    }
    void endingAllWaitsForNoServerBeingStarted() {
        QFETCH(bool, warmingUp);
        auto held = std::make_shared<HeldStart>();
        office::ServerKeeper keeper({}, [held](const office::OfficeServerOptions& options) {
            if (held->starts++ == 1) {
                held->reached.set_value();
                held->release.wait();
            }
            return office::ServerProcess::start(options);
        });
        QString error;
        bool started = false;
        const office::ServerLease running = leaseOf(keeper.lend(started), error);
        QVERIFY2(running, qPrintable(error));
        const long runningPid = running->pid();

        office::ServerLease late;
        QString lateError;
        std::thread starting([&] {
            if (warmingUp) {
                keeper.warmUp(1);
                return;
            }
            bool lateStarted = false;
            late = leaseOf(keeper.lend(lateStarted), lateError);
        });
        std::future<void> ended;
        auto cleanUp = qScopeGuard([&] {
            held->released.set_value();
            starting.join();
            if (ended.valid())
                ended.wait();
        });
        QCOMPARE(held->reached.get_future().wait_for(120s), std::future_status::ready);

        ended = std::async(std::launch::async, [&keeper] { keeper.endAll(); });
        // Only a guard: the end takes no time at all unless it waits for the start.
        QCOMPARE(ended.wait_for(120s), std::future_status::ready);
        QVERIFY(!running->isRunning());
        QVERIFY(!office_test::processExists(runningPid));

        // The start let go brings a server nobody may use: it is ended, not lent or kept warm.
        cleanUp.dismiss();
        held->released.set_value();
        starting.join();
        ended = {};
        QVERIFY(!late);
        QCOMPARE(lateError, warmingUp ? QString()
                                      : QStringLiteral("the office server cannot be started: the "
                                                       "program is ending"));
        QCOMPARE(keeper.running(), 0);
        QVERIFY(!leaseOf(keeper.lend(started), error));
    }

    // A lease is the one way back: given back, or dropped, its server waits for the next user;
    // given back spoiled, it is ended. Moving a lease hands the server over and returns nothing.
    void aServerGoesBackOnlyWithItsLease_data() {
        QTest::addColumn<bool>("spoiled");
        QTest::newRow("dropped") << false;
        QTest::newRow("given back spoiled") << true;
    }
    void aServerGoesBackOnlyWithItsLease() {
        QFETCH(bool, spoiled);
        office::ServerKeeper keeper;
        keeper.warmUp(1);
        QString error;
        bool started = true;
        long pid = 0;
        {
            office::ServerLease lease = leaseOf(keeper.lend(started), error);
            QVERIFY2(lease, qPrintable(error));
            QVERIFY(!started); // the warm one
            pid = lease->pid();
            office::ServerLease borrower = std::move(lease);
            lease = office::ServerLease();
            QCOMPARE(keeper.running(), 1);
            QVERIFY(borrower->isRunning());
            if (spoiled)
                borrower.giveBackSpoiled();
        }
        const office::ServerLease next = leaseOf(keeper.lend(started), error);
        QVERIFY2(next, qPrintable(error));
        QCOMPARE(started, spoiled);
        QCOMPARE(next->pid() == pid, !spoiled);
        QCOMPARE(office_test::processExists(pid), !spoiled);
        keeper.endAll();
    }

    // A lease still out when its keeper ends: the keeper ended the server, and giving the lease
    // back later touches nothing of the keeper that is gone.
    void aLeaseMayOutliveItsKeeper() {
        office::ServerLease outliving;
        long pid = 0;
        {
            office::ServerKeeper keeper;
            QString error;
            bool started = false;
            outliving = leaseOf(keeper.lend(started), error);
            QVERIFY2(outliving, qPrintable(error));
            pid = outliving->pid();
        }
        QVERIFY(!office_test::processExists(pid));
        outliving.giveBack();
        QVERIFY(!outliving);
    }

    // Fewer servers asked for: the waiting ones beyond the count end now, and a server given
    // back while that many wait ends too.
    void warmingUpToFewerEndsTheServersBeyond() {
        office::ServerKeeper keeper;
        keeper.warmUp(3);
        const QList<long> warm = keeper.runningPids();
        QCOMPARE(warm.size(), 3);
        QString error;
        bool started = true;
        office::ServerLease lease = leaseOf(keeper.lend(started), error);
        QVERIFY2(lease, qPrintable(error));
        QVERIFY(!started);
        keeper.warmUp(1);
        QCOMPARE(keeper.running(), 2); // the lent one and one waiting
        lease.giveBack();
        QCOMPARE(keeper.running(), 1);
        for (long pid : warm)
            if (!keeper.runningPids().contains(pid))
                QVERIFY(!office_test::processExists(pid));
        keeper.endAll();
    }
};

QTEST_GUILESS_MAIN(ServerKeeperTest)
#include "tst_serverkeeper.moc"
