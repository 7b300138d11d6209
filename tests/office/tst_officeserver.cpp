// tessaly-office with real LibreOffice, driven call for call as the engine drives Word.

#include "tests/office/DocxFixtures.h"
#include "tests/office/LoopbackListener.h"
#include "tests/office/OfficeTestKit.h"
#include "tests/office/WordCallSequence.h"

#include "engine/automation/CallDeadline.h"
#include "engine/automation/ComApartment.h"
#include "engine/automation/DispatchCall.h"
#include "engine/automation/ProgIdRegistry.h"
#include "office/client/OfficeServer.h"
#include "office/client/ServerKeeper.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QPdfDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <semaphore>
#include <thread>

using namespace automation;

namespace {

// Name → size, modification time and a digest of the contents, of everything under `folder`.
QMap<QString, QString> snapshot(const QString& folder) {
    // QMap keeps its keys sorted, so two snapshots compare equal whatever order the file system
    // lists the entries in.
    QMap<QString, QString> entries;
    // Hidden entries count because LibreOffice's lock files begin with a dot; without that flag
    // one left beside a document would go unseen.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QFile file(path);
        QByteArray digest;
        // Folders and files that cannot be opened keep an empty digest, and are then compared by
        // size and time alone.
        if (info.isFile() && file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        // The time is kept beside the digest so that a file rewritten with the same contents still
        // shows as changed.
        entries.insert(path, QStringLiteral("%1 %2 %3")
                                 .arg(info.size())
                                 .arg(info.lastModified().toMSecsSinceEpoch())
                                 .arg(QString::fromLatin1(digest)));
    }
    return entries;
}

// QDir::tempPath() follows TMPDIR, which initTestCase points at this test's own folder, so servers
// run by other programs do not show up here. The result is empty when no folder is left.
QStringList serverFolders() {
    return QDir(QDir::tempPath())
        .entryList({QStringLiteral("tessaly-office-*")}, QDir::Dirs | QDir::Hidden);
}

// Looks at the first page alone, which is enough because convertThroughWord gives a separate PDF
// for each page. A square page counts as portrait.
bool isLandscape(const QPdfDocument& pdf) {
    const QSizeF size = pdf.pagePointSize(0);
    return size.width() > size.height();
}

} // namespace

// The tests share one set of servers and one documents folder, and run in the order they are
// declared. Most convert a document through convertThroughWord, whose callback gets the page
// number before that page is exported; that is where a test reads the server's process id, stops
// or kills the server, or holds the worker. A test that changes the server options or shuts the
// servers down calls renew() afterwards, so that the next one starts under the usual limits. Tests
// that harm a server end with verifyNextDocumentConverts, to show that the damage stays with one
// document.
class OfficeServerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_privateTemp;
    QTemporaryDir m_documents;
    office_test::TestServers m_servers;

    QString write(const QString& name, const QByteArray& bytes) {
        return office_test::writeFixture(m_documents, name, bytes);
    }

    void verifyNextDocumentConverts() { office_test::verifyNextDocumentConverts(m_documents); }

    // Starts the calling thread's server with an Application that quits at once, without a
    // document: a limit of a second, which a slow document is to miss, is one that a small
    // document can miss too on a loaded machine.
    long startThreadServer() {
        // The three arguments of Quit are passed by reference, so their variables have to live
        // until the call returns. The application is released while the apartment it was created
        // in is still open. The process id is read after Quit because the server outlives the
        // application, ready for this thread's next document; the caller checks that it is above
        // zero.
        CoInitialize();
        DispatchPtr app;
        if (SUCCEEDED(CreateObject(QStringLiteral("Word.Application"), app))) {
            Variant a = Variant::missing(), b = Variant::missing(), c = Variant::missing();
            invokeMember(app, 1105, DISPATCH_METHOD, VT_EMPTY,
                         {Variant::byRef(&a), Variant::byRef(&b), Variant::byRef(&c)});
        }
        app.Release();
        CoUninitialize();
        return m_servers.onlyServerPid();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_privateTemp.isValid());
        // Server folders go here, so that the tests can see that none is left behind.
        qputenv("TMPDIR", QFile::encodeName(m_privateTemp.path()));
        m_servers.renew();
    }

    void cleanupTestCase() {
        // The servers must end before the folders are counted, as a running server still has its
        // folder.
        m_servers.end();
        QCOMPARE(serverFolders(), QStringList());
    }

    void pagesAndOrientation_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<int>("orientation");
        // One entry for each expected page, so the length of this list is also the expected page
        // count. The texts column needs as many entries, because the test indexes both lists with
        // the same number.
        QTest::addColumn<QList<bool>>("landscapePages");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("one portrait page")
            << fixtures::portraitPages(1) << 0 << QList<bool>{false} << QStringList{"Page 1"};
        QTest::newRow("three portrait pages")
            << fixtures::portraitPages(3) << 0 << QList<bool>{false, false, false}
            << QStringList{"Page 1", "Page 2", "Page 3"};
        // The orientation is that of the first section, so 1 is expected here although the second
        // page is portrait. The pages themselves must still each keep their own shape.
        QTest::newRow("landscape first section, then portrait")
            << fixtures::landscapeThenPortrait() << 1 << QList<bool>{true, false}
            << QStringList{"Wide first page", "Tall second page"};
    }

    void pagesAndOrientation() {
        QFETCH(QByteArray, document);
        QFETCH(int, orientation);
        QFETCH(QList<bool>, landscapePages);
        QFETCH(QStringList, texts);
        const ConvertedDocument converted =
            convertThroughWord(write(QStringLiteral("pages.docx"), document));
        QCOMPARE(converted.failure, S_OK);
        QCOMPARE(converted.orientation, orientation);
        // The count is what the server reported and the list is what was exported; both must agree
        // with the row. Checking them first also keeps the indexes in the loop within the expected
        // lists.
        QCOMPARE(converted.count, landscapePages.size());
        QCOMPARE(converted.pages.size(), landscapePages.size());
        for (int i = 0; i < converted.pages.size(); ++i) {
            office_test::LoadedPdf page(converted.pages[i]);
            QCOMPARE(page.document.status(), QPdfDocument::Status::Ready);
            QCOMPARE(page.document.pageCount(), 1);
            QCOMPARE(isLandscape(page.document), landscapePages[i]);
            QVERIFY2(page.document.getAllText(0).text().contains(texts[i]), qPrintable(texts[i]));
        }
        QVERIFY(converted.closedAndQuit);
    }

    void awkwardPathsOpenAndTheFolderStaysUnchanged() {
        // These names break if a path is turned into a URL carelessly: "#" would start a fragment,
        // "?" a query, and "%25" would be decoded to "%", which names another file.
        const QStringList names = {"with space.docx", "hash#1.docx",    "per%25cent.docx",
                                   "what?.docx",      "中文 文档.docx", "UPPER.DOCX"};
        for (const QString& name : names)
            write(name, fixtures::portraitPages(2));
        write(QStringLiteral("bystander.txt"), "left alone");
        // Taken after the last write and before the first conversion, so any difference at the end
        // comes from the conversions. It covers the whole folder, with what earlier tests left
        // there.
        const auto before = snapshot(m_documents.path());
        for (const QString& name : names) {
            const ConvertedDocument converted = convertThroughWord(m_documents.filePath(name));
            QVERIFY2(converted.failure == S_OK, qPrintable(name + ": " + converted.failureText));
            QCOMPARE(converted.count, 2);
            QVERIFY(converted.closedAndQuit);
        }
        QCOMPARE(snapshot(m_documents.path()), before);
    }

    void callsOutsideWordsContractFail() {
        CoInitialize();
        DispatchPtr app;
        QCOMPARE(CreateObject(QStringLiteral("Word.Application"), app), S_OK);
        const DispatchPtr documents = getObject(app, 6, DISPATCH_PROPERTYGET);
        const QString good = write(QStringLiteral("contract.docx"), fixtures::portraitPages(1));
        // Open takes at most 16 arguments. The first is a valid path and the rest are missing, so
        // the count is the one thing wrong with this call.
        std::vector<Variant> seventeen(17, Variant::missing());
        seventeen[0] = Variant::fromBstr(good);
        struct Case {
            const char* what;
            DispatchPtr target;
            DISPID dispId;
            std::uint16_t kind;
            std::vector<Variant> args;
            HRESULT expected;
        };
        // Each row spoils one thing in a call. None of them is meant to open a document or quit
        // the application, so app and documents are still usable for the next row and for the
        // checks after the table.
        const Case cases[] = {
            {"unknown member", app, 999, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
            {"Documents called as a method", app, 6, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
            {"selection without a document", app, 5, DISPATCH_PROPERTYGET, {}, DISP_E_EXCEPTION},
            {"Open without arguments", documents, 19, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
            {"Open with 17 arguments", documents, 19, DISPATCH_METHOD, seventeen,
             DISP_E_BADPARAMCOUNT},
            {"Open with a number for a name",
             documents,
             19,
             DISPATCH_METHOD,
             {Variant::fromI4(1)},
             DISP_E_TYPEMISMATCH},
            {"Open with a text for ReadOnly",
             documents,
             19,
             DISPATCH_METHOD,
             {Variant::fromBstr(good), Variant::fromI2(0), Variant::fromBstr("yes")},
             DISP_E_TYPEMISMATCH},
            {"Open of a missing file",
             documents,
             19,
             DISPATCH_METHOD,
             {Variant::fromBstr(m_documents.filePath("absent.docx"))},
             DISP_E_EXCEPTION},
            {"Quit with four arguments", app, 1105, DISPATCH_METHOD,
             std::vector<Variant>(4, Variant::missing()), DISP_E_BADPARAMCOUNT},
        };
        for (const Case& c : cases) {
            // A call that does not throw leaves S_OK here, which no row expects, so a call that
            // wrongly succeeds fails the test under the name of its row.
            HRESULT got = S_OK;
            try {
                invokeMember(c.target, c.dispId, c.kind, VT_VARIANT, c.args);
            } catch (const AutomationError& error) {
                got = error.code();
            }
            QVERIFY2(got == c.expected, c.what);
        }

        // After Close the document's objects are gone; after Quit the application is.
        const DispatchPtr document =
            getObject(documents, 19, DISPATCH_METHOD, {Variant::fromBstr(good)});
        // The window is fetched while the document is open and used after Close, to show that an
        // object still held by the caller stops answering. The same is then done with the
        // application after Quit.
        const DispatchPtr window = getObject(app, 4, DISPATCH_PROPERTYGET);
        invokeMember(document, 1105, DISPATCH_METHOD, VT_EMPTY);
        QVERIFY_THROWS_EXCEPTION(AutomationError, getObject(window, 1, DISPATCH_PROPERTYGET));
        invokeMember(app, 1105, DISPATCH_METHOD, VT_EMPTY);
        QVERIFY_THROWS_EXCEPTION(AutomationError, getObject(app, 6, DISPATCH_PROPERTYGET));
        CoUninitialize();
    }

    void killedServerFailsTheDocumentAndTheNextConverts_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGKILL") << SIGKILL;
        QTest::newRow("SIGSEGV") << SIGSEGV;
        QTest::newRow("SIGABRT") << SIGABRT;
    }

    // The call fails as disconnected and says which signal ended the server.
    void killedServerFailsTheDocumentAndTheNextConverts() {
        QFETCH(int, signal);
        long killed = 0;
        const ConvertedDocument converted = convertThroughWord(
            write(QStringLiteral("killed.docx"), fixtures::portraitPages(3)), [&](int page) {
                // The signal arrives before page 2 is exported, which is why exactly one page is
                // expected in the result below.
                if (page == 2) {
                    killed = m_servers.onlyServerPid();
                    ::kill(static_cast<pid_t>(killed), signal);
                }
            });
        // Shows that the callback reached page 2 and found a server; without that the checks below
        // would say nothing about a killed one.
        QVERIFY(killed > 0);
        QCOMPARE(converted.failure, RPC_E_DISCONNECTED);
        QCOMPARE(converted.scode, RPC_E_DISCONNECTED);
        QCOMPARE(converted.detail, signal);
        QCOMPARE(converted.pages.size(), 1);
        QVERIFY(!office_test::processExists(killed));
        verifyNextDocumentConverts();
    }

    // The calls get one second once the server is stopped, and not before: the calls of a
    // server that still runs are not held to a limit a loaded machine may miss.
    void hungServerIsKilledAfterItsTimeLimit() {
        long stopped = 0;
        // It lives outside the callback because the limit has to hold for the calls that follow
        // the callback's return.
        std::optional<automation::ScopedCallDeadline> oneSecond;
        const ConvertedDocument converted = convertThroughWord(
            write(QStringLiteral("hung.docx"), fixtures::portraitPages(2)), [&](int page) {
                if (page == 1) {
                    // A stopped process still exists and keeps its connections open, so no
                    // disconnect is reported and the call can end only by its deadline. That sets
                    // this case apart from the killed server above.
                    stopped = m_servers.onlyServerPid();
                    ::kill(static_cast<pid_t>(stopped), SIGSTOP);
                    oneSecond.emplace(automation::CallDeadline{automation::CallClock::now() +
                                                                   std::chrono::seconds(1),
                                                               std::chrono::seconds(1)});
                }
            });
        // The limit is lifted here so that the next document, which needs a fresh server, is not
        // held to one second.
        oneSecond.reset();
        QVERIFY(stopped > 0);
        QCOMPARE(converted.failure, RPC_E_TIMEOUT);
        QCOMPARE(converted.scode, RPC_E_TIMEOUT);
        QCOMPARE(converted.detail, 1);
        QVERIFY(converted.pages.isEmpty());
        // A stopped process does not act on a polite request to end, so its absence shows that it
        // was killed outright.
        QVERIFY(!office_test::processExists(stopped));
        verifyNextDocumentConverts();
    }

    // A document that keeps LibreOffice busy past the limit fails at the limit, with the limit
    // in whole seconds, and the next document gets a fresh server.
    void documentThatHoldsTheKitFailsAtItsTimeLimit() {
        office::OfficeServerOptions quick;
        // The options go in through renew() before the server starts, so that the server made by
        // startThreadServer already works under them. Starting it beforehand keeps the start-up
        // out of the one second.
        quick.documentTimeout = std::chrono::seconds(1);
        m_servers.renew(quick);
        const long before = startThreadServer();
        QVERIFY(before > 0);
        const ConvertedDocument converted =
            convertThroughWord(write(QStringLiteral("slow.docx"), fixtures::manyFullPages(1500)));
        QCOMPARE(converted.failure, RPC_E_TIMEOUT);
        QCOMPARE(converted.scode, RPC_E_TIMEOUT);
        QCOMPARE(converted.detail, 1);
        QVERIFY(!office_test::processExists(before));
        // The next server has the usual limits, which the next document is not to miss.
        m_servers.renew();
        verifyNextDocumentConverts();
        // A different process id shows that the server that was held up was not used again.
        QVERIFY(m_servers.onlyServerPid() != before);
    }

    void badInputFailsAloneAndTheNextConverts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray random(4096, '\0');
        // The bytes look random but are the same on every run, so a failure can be repeated: they
        // begin 13, 151, 38 and start over after 251 bytes. The largest product is about 32
        // million, well within an int.
        for (int i = 0; i < random.size(); ++i)
            random[i] = static_cast<char>((i * 7919 + 13) % 251);
        const QByteArray whole = fixtures::portraitPages(2);
        QTest::newRow("zero bytes") << "zero.docx" << QByteArray();
        QTest::newRow("random bytes") << "random.docx" << random;
        // A docx is a zip archive, whose directory stands at the end; the first half has the
        // opening signature but no directory.
        QTest::newRow("truncated docx") << "truncated.docx" << whole.left(whole.size() / 2);
        QTest::newRow("password protected") << "locked.docx" << fixtures::passwordProtected();
        QTest::newRow("plain text named .doc") << "text.doc" << QByteArray("just some text\n");
        // The length is given because the bytes contain zeros: without it the array would end
        // after the 8 bytes of the PNG signature. Those 8, four of chunk length and four of "IHDR"
        // make 16.
        QTest::newRow("picture named .docx")
            << "picture.docx" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    }

    void badInputFailsAloneAndTheNextConverts() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const ConvertedDocument converted = convertThroughWord(write(name, bytes));
        QVERIFY(!converted.opened);
        QVERIFY(FAILED(converted.failure));
        // Even when the document did not open, the caller must have been able to finish the
        // sequence and quit the application.
        QVERIFY(converted.closedAndQuit);
        verifyNextDocumentConverts();
    }

    void linkedPictureIsNotFetched() {
        LoopbackListener listener;
        QVERIFY(listener.port() != 0);
        // The listener counts: one connection of our own first.
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, listener.port());
        QVERIFY(probe.waitForConnected(5000));
        // The client can be connected a moment before the listener has counted it, so the check is
        // repeated until the number arrives. This 1 is the baseline: the conversion below must not
        // raise it.
        QTRY_COMPARE(listener.connections(), 1);

        const QString url = QStringLiteral("http://127.0.0.1:%1/x.png").arg(listener.port());
        const ConvertedDocument converted =
            convertThroughWord(write(QStringLiteral("linked.docx"), fixtures::linkedPicture(url)));
        QCOMPARE(converted.failure, S_OK);
        QCOMPARE(converted.count, 1);
        QCOMPARE(listener.connections(), 1);
    }

    void serverIsReplacedAfterItsQuotaOfDocuments() {
        office::OfficeServerOptions two;
        // With two documents per server the three conversions should run on servers A, A and B.
        // The loop notes the process id during each, and the checks below compare them in pairs.
        two.documentsPerServer = 2;
        m_servers.renew(two);
        const QString path = write(QStringLiteral("quota.docx"), fixtures::portraitPages(1));
        QList<long> pids;
        for (int i = 0; i < 3; ++i) {
            // The server of the document, seen while it serves: a used-up one ends once the
            // document is done with it.
            long serving = 0;
            QCOMPARE(
                convertThroughWord(path, [&](int) { serving = m_servers.onlyServerPid(); }).failure,
                S_OK);
            pids << serving;
        }
        QVERIFY(pids[0] > 0);
        QCOMPARE(pids[0], pids[1]);
        QVERIFY(pids[2] != pids[1]);
        QVERIFY(!office_test::processExists(pids[1]));
        m_servers.renew();
    }

    void shutdownEndsEveryServerAndRefusesNewOnes() {
        const QString path = write(QStringLiteral("shutdown.docx"), fixtures::portraitPages(3));
        // The semaphores fix the order of the two threads: the worker reaches page 1 and notes its
        // server, this thread ends the servers, and then the worker goes on. The shutdown thus
        // falls in the middle of a document on every run.
        std::binary_semaphore started(0);
        std::binary_semaphore shutDown(0);
        std::atomic<long> workerServer = 0;
        ConvertedDocument workerResult;
        std::thread worker([&] {
            workerResult = convertThroughWord(path, [&](int page) {
                if (page == 1) {
                    workerServer = m_servers.onlyServerPid();
                    started.release();
                    shutDown.acquire();
                }
            });
        });
        started.acquire();
        m_servers.keeper().endAll();
        shutDown.release();
        // The join comes before any check, since a failed check returns from the test and
        // destroying a thread that was not joined ends the program. It also makes workerResult,
        // written by the worker, ready to read here.
        worker.join();
        QVERIFY(workerServer > 0);
        QVERIFY(!office_test::processExists(workerServer));
        QVERIFY(FAILED(workerResult.failure));
        QVERIFY(workerResult.pages.isEmpty());
        // The folders must be gone after endAll() alone, without the clean-up at the end of the
        // run.
        QCOMPARE(serverFolders(), QStringList());

        // After endAll() a new document does not bring up a server: creation fails with this code
        // until renew() is called.
        const ConvertedDocument refused = convertThroughWord(path);
        QCOMPARE(refused.failure, CO_E_SERVER_EXEC_FAILURE);
        m_servers.renew();
        verifyNextDocumentConverts();
    }
};

QTEST_MAIN(OfficeServerTest)
#include "tst_officeserver.moc"
