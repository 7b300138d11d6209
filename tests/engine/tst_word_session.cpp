/*
 * Drives CWordSession against a scripted fake of Word and checks both the calls it makes and what
 * it leaves behind. init() registers a fresh FakeWordState, a test sets its script and converts a
 * document, and the session then fetches each page's bits from the fake and writes pictures into a
 * temporary folder. The tests read the recorded calls, the document's outcome, the notifier's
 * messages and the files. However a document ends, Word has to be quit if it was started, its
 * objects released and COM initialisation balanced, which cleanup() checks after each test.
 */
#include "engine/automation/ComApartment.h"
#include "engine/automation/ErrorInfo.h"
#include "engine/automation/ProgIdRegistry.h"
#include "engine/batch/EngineMessages.h"
#include "engine/session/WordSession.h"
#include "tests/engine/FakeWord.h"
#include "tests/engine/RecordingNotifier.h"
#include "tests/engine/TestFiles.h"
#include "tests/engine/TestPdf.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <optional>
#include <stdexcept>

using namespace automation;

namespace {

// Each entry is the object's name and the dispatch id called on it, in the order the session must
// call them. These nine calls come before the first page, and the tests below index into them, so
// a change here moves those indexes as well.
const QStringList kOpenSequence{
    "Application.6", "Documents.19", "Application.5", "Selection.1101", "PageSetup.107",
    "Application.4", "Window.1",     "Pane.19",       "Pages.2",
};
// The four calls made for one page: two that go to the page, one that takes it from Pages, and one
// that reads its bits.
const QStringList kPageSequence{"Window.4", "PageSelection.173", "Pages.0", "Page.8"};
const QStringList kCloseSequence{"Document.1105", "Application.1105"};

// Gives 9 + 4 * pages + 2 names, so a document of two pages makes 19 calls.
QStringList expectedCalls(int pages) {
    QStringList calls = kOpenSequence;
    for (int page = 0; page < pages; ++page)
        calls << kPageSequence;
    return calls << kCloseSequence;
}

// Answers the password question as scripted, and records who was asked.
class PasswordNotifier : public RecordingNotifier {
public:
    // An empty answer means the user skipped the question. That is also the state of a new
    // notifier, so a test that expects no question can leave it unset and look at `asked`.
    std::optional<PasswordAnswer> askPassword(const QString& documentPath) override {
        asked << documentPath;
        return answer;
    }
    std::optional<PasswordAnswer> answer;
    QStringList asked;
};

} // namespace

// Lets QTest keep this type in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(std::optional<IConversionNotifier::PasswordAnswer>)

class WordSessionTest : public QObject {
    Q_OBJECT
private:
    // Shared with the registered fake, so the test can change the script before converting and
    // read the calls afterwards, even once the session is gone.
    std::shared_ptr<FakeWordState> word;
    RecordingNotifier notifier;
    // One folder serves the whole test class, which is why init() has to empty it.
    QTemporaryDir out;

    // The session puts the page number and the suffix straight after this, so the closing slash is
    // needed to write inside the folder.
    QString prefix() const { return out.path() + QLatin1Char('/'); }

private slots:
    // Runs before every test and every data row. The notifier and the folder outlive a single
    // test, so what the last one left must be cleared or the counts and file lists below would be
    // wrong.
    void init() {
        word = std::make_shared<FakeWordState>();
        registerFakeWord(word);
        notifier.messages.clear();
        notifier.causes.clear();
        QVERIFY(out.isValid());
        for (const QString& name : filesUnder(out.path()))
            QFile::remove(out.filePath(name));
    }
    void cleanup() {
        unregisterFakeWord();
        // By now the test function has returned and its sessions are destroyed, so a count other
        // than 0 means some path did not undo its CoInitialize.
        QCOMPARE(CoInitializeCount(), 0);
    }

    void callsFollowTheCallTableWithTheirArgumentShapes() {
        word->script.pageCount = 2;
        // Spaces, a number sign and Chinese characters must reach Word unchanged, as the first
        // argument of Open.
        const QString path = QStringLiteral("/docs/my report #1 (草稿).docx");
        {
            CWordSession session(notifier);
            QVERIFY(session.ConvertDocument(path, prefix(), ".png", 3).converted);
            // Asked while the session still exists: ConvertDocument itself must let go of Word,
            // without waiting for the destructor.
            QVERIFY(session.holdsNothing());
        }
        QCOMPARE(word->callNames(), expectedCalls(2));
        QCOMPARE(word->liveObjects, 0);
        QCOMPARE(word->applicationsCreated, 1);

        const auto& calls = word->calls;
        // In Word's Open these are the file name, no confirmation of conversions, read-only, and
        // no entry among the recent files. The other 12 of its 16 parameters are passed as
        // missing, all by reference.
        QStringList openArguments{"byref:BSTR(" + path + ")", "byref:I2(0)", "byref:I2(1)",
                                  "byref:I2(0)"};
        while (openArguments.size() < 16)
            openArguments << "byref:missing";
        QCOMPARE(calls[1].arguments, openArguments);
        QCOMPARE(calls[1].kind, DISPATCH_METHOD);
        // Index 1 is left out because it is Open, the one method call in the opening sequence; the
        // rest read properties and take no arguments.
        for (int i : {0, 2, 3, 4, 5, 6, 7, 8}) {
            QCOMPARE(calls[i].kind, DISPATCH_PROPERTYGET);
            QVERIFY(calls[i].arguments.isEmpty());
        }
        for (int page = 1; page <= 2; ++page) {
            // Page 1 takes calls 9 to 12 and page 2 calls 13 to 16.
            const std::size_t at = 9 + 4 * (page - 1);
            QCOMPARE(calls[at + 1].kind, DISPATCH_METHOD);
            // GoTo is asked for item kind 1, a page, and its third argument is the page's number.
            // It takes its arguments by reference, while Pages.Item below takes the number by
            // value.
            QCOMPARE(calls[at + 1].arguments,
                     (QStringList{"byref:I4(1)", "byref:missing",
                                  QStringLiteral("byref:I4(%1)").arg(page), "byref:missing"}));
            QCOMPARE(calls[at + 2].kind, DISPATCH_METHOD);
            QCOMPARE(calls[at + 2].arguments, QStringList{QStringLiteral("I4(%1)").arg(page)});
            QCOMPARE(calls[at + 3].kind, DISPATCH_PROPERTYGET);
        }
        const QStringList threeMissing{"byref:missing", "byref:missing", "byref:missing"};
        // The last two calls close the document and quit Word, both with every optional argument
        // missing.
        QCOMPARE(calls[calls.size() - 2].arguments, threeMissing);
        QCOMPARE(calls[calls.size() - 1].arguments, threeMissing);
        QCOMPARE(filesUnder(out.path()), (QStringList{"1.png", "2.png"}));
        QVERIFY(notifier.messages.isEmpty());
    }

    void closingAnIdleSessionMakesNoCall() {
        {
            CWordSession session(notifier);
            // Closing twice, and a third time on destruction, must be harmless for a session that
            // never started Word. It must not initialise COM just to close.
            session.CloseAndQuit();
            session.CloseAndQuit();
            QCOMPARE(CoInitializeCount(), 0);
        }
        QVERIFY(word->calls.empty());
        QCOMPARE(word->applicationsCreated, 0);
    }

    void initialisationStaysBalancedThroughRepeatedCloses() {
        CWordSession session(notifier);
        QVERIFY(session.StartWord());
        QCOMPARE(CoInitializeCount(), 1);
        session.CloseAndQuit();
        QCOMPARE(CoInitializeCount(), 0);
        // The second close must not undo an initialisation it did not make, or the count would
        // fall below 0. It must not send a second Quit either, as the single recorded call shows.
        session.CloseAndQuit();
        QCOMPARE(CoInitializeCount(), 0);
        QCOMPARE(word->callNames(), QStringList{"Application.1105"});
        // A closed session can start Word again. It is left running on purpose, and cleanup() then
        // finds out whether the destructor restored the balance.
        QVERIFY(session.StartWord());
        // Destruction closes what is still held.
    }

    void aFailedStartIsShownOnceAndNoWordCallFollows() {
        // Takes away the registration made by init(), so that creating Word fails.
        unregisterFakeWord();
        CWordSession session(notifier);
        const DocumentOutcome outcome =
            session.ConvertDocument("/docs/a.docx", prefix(), ".png", 2);
        QVERIFY(!outcome.converted);
        QCOMPARE(outcome.reason.kind, FailureKind::CannotStartServer);
        // One general message is shown for the failed start; the details go with it in the cause.
        QCOMPARE(notifier.messages, QStringList{engine_messages::cannotStartWord()});
        // The message names the document it was about.
        QCOMPARE(notifier.causes.value(0).subject, QStringLiteral("/docs/a.docx"));
        QVERIFY(word->calls.empty());
        QCOMPARE(CoInitializeCount(), 0);
        QVERIFY(filesUnder(out.path()).isEmpty());
    }

    // Why Word did not start reaches the document's outcome and the message as it was given:
    // the server's own value, else the status CreateObject answered, else what was thrown.
    void aFailedStartKeepsItsReason_data() {
        QTest::addColumn<int>("how"); // 0: a reason left, 1: a status only, 2: a throw
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("the server's reason")
            << 0
            << "the office server cannot be started: no private folder for the office server: "
               "No space left on device"
            << "无法启动Word服务器：无法为Word服务器创建私有文件夹：设备上没有空间";
        QTest::newRow("a status only")
            << 1
            << "the office server cannot be started: Word.Application cannot be created "
               "(0x80080005)"
            << "无法启动Word服务器：无法创建Word应用程序对象（0x80080005）";
        // The text of an exception appears only in the English reason; the Chinese one stops at
        // the general statement.
        QTest::newRow("a throw") << 2 << "the office server cannot be started: factory broke"
                                 << "无法启动Word服务器";
    }
    void aFailedStartKeepsItsReason() {
        QFETCH(int, how);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // Takes the place of the factory that init() registered. It never fills in the pointer it
        // is given, so each of the three ways ends without a Word object.
        RegisterProgId(QStringLiteral("Word.Application"), [how](DispatchPtr&) -> HRESULT {
            if (how == 2)
                throw std::runtime_error("factory broke");
            if (how == 0) {
                ExcepInfo info;
                // The structured failure must win over this description, and none of the expected
                // texts contains these words.
                info.description = QStringLiteral("words that are not read");
                info.failure = FailureReason::because(FailureKind::CannotStartServer,
                                                      FailureCause::NoServerFolder, ENOSPC);
                SetErrorInfo(std::move(info));
            }
            // This status is 0x80080005, the number expected in the row that leaves only a status.
            return CO_E_SERVER_EXEC_FAILURE;
        });
        CWordSession session(notifier);
        const DocumentOutcome outcome =
            session.ConvertDocument("/docs/a.docx", prefix(), ".png", 2);
        QVERIFY(!outcome.converted);
        QCOMPARE(outcome.reason.subject, QStringLiteral("/docs/a.docx"));
        QCOMPARE(outcome.reason.english(), english);
        QCOMPARE(outcome.reason.chinese(), chinese);
        QCOMPARE(notifier.messages, QStringList{engine_messages::cannotStartWord()});
        QCOMPARE(notifier.causes.value(0).english(), english);
        QCOMPARE(CoInitializeCount(), 0);
    }

    void aFailingCallEndsTheDocumentWherePagesStay_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<int>("dispId");
        QTest::addColumn<int>("failOnPage");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<FailureKind>("reason");
        // A failure on page 5 keeps the four pictures already written and adds none for page 5 or
        // later.
        const QStringList firstFour{"1.png", "2.png", "3.png", "4.png"};
        const auto other = FailureKind::Other;
        QTest::newRow("Pages.Item on page 5") << "Pages" << 0 << 5 << firstFour << other;
        QTest::newRow("GoTo on page 5") << "PageSelection" << 173 << 5 << firstFour << other;
        QTest::newRow("bits on page 5") << "Page" << 8 << 5 << firstFour << other;
        // Without a code of the server's, a document Word cannot open is taken as damaged.
        QTest::newRow("open") << "Documents" << 19 << 0 << QStringList() << FailureKind::Damaged;
        QTest::newRow("orientation") << "PageSetup" << 107 << 0 << QStringList() << other;
        QTest::newRow("page count") << "Pages" << 2 << 0 << QStringList() << other;
    }
    void aFailingCallEndsTheDocumentWherePagesStay() {
        QFETCH(QString, object);
        QFETCH(int, dispId);
        QFETCH(int, failOnPage);
        QFETCH(QStringList, pictures);
        QFETCH(FailureKind, reason);
        word->script.pageCount = 10;
        word->script.failObject = object;
        word->script.failDispId = dispId;
        word->script.failOnPage = failOnPage;
        CWordSession session(notifier);
        const DocumentOutcome outcome =
            session.ConvertDocument("/docs/ten.docx", prefix(), ".png", 3);
        QVERIFY(!outcome.converted);
        QCOMPARE(outcome.reason.kind, reason);
        QCOMPARE(outcome.reason.detail, QStringLiteral("scripted failure"));
        QCOMPARE(filesUnder(out.path()), pictures);
        // A failing Word call is reported through the outcome alone; no message is shown for it.
        QVERIFY(notifier.messages.isEmpty());
        // Word must still be quit as the last call, even when the document never opened.
        QCOMPARE(word->callNames().last(), QStringLiteral("Application.1105"));
        QCOMPARE(word->liveObjects, 0);
    }

    // The document's time is one budget for all its calls: pages that each come quickly still
    // end it once together they take longer, and Word is still closed and quit. Each page takes
    // 0.7 s of a clock that the test moves.
    void aDocumentThatTakesTooLongTimesOut() {
        const QByteArray pdf = makeTestPdf(QSizeF(210, 297), QRectF());
        CallClock::time_point now = CallClock::now();
        word->script.pageCount = 5;
        // Fetching a page moves the test's clock, so nothing really waits. After page 1 the
        // document has used 0.7 s of its 1 s, and after page 2 it has used 1.4 s, which is over.
        word->script.pageBits = [&](int) {
            now += std::chrono::milliseconds(700);
            return Variant::fromBytes(pdf);
        };
        CWordSession session(notifier);
        // The lambda refers to `now`, which is declared before the session and so outlives it.
        session.setClock([&] { return now; });
        session.setDocumentTimeout(std::chrono::seconds(1));
        const DocumentOutcome outcome =
            session.ConvertDocument("/docs/long.docx", prefix(), ".png", 3);
        QVERIFY(!outcome.converted);
        QCOMPARE(outcome.reason.kind, FailureKind::TimedOut);
        QCOMPARE(outcome.reason.number, 1);
        // Only an upper bound is checked, so the test does not fix which page notices the time.
        QVERIFY(filesUnder(out.path()).size() < 5);
        QCOMPARE(word->callNames().last(), QStringLiteral("Application.1105"));
        QCOMPARE(word->liveObjects, 0);
    }

    void bitsThatAreNoPdfGiveWhitePicturesAndTheLoopGoesOn_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("not a byte array") << 0;
        QTest::newRow("bytes that are no PDF") << 1;
        QTest::newRow("empty") << 2;
    }
    // The white picture stays, but the document did not convert: its page 2 is missing.
    void bitsThatAreNoPdfGiveWhitePicturesAndTheLoopGoesOn() {
        QFETCH(int, kind);
        // The good pages are black all over, so a white picture can only come from the page that
        // could not be drawn.
        const QByteArray pdf = makeTestPdf(QSizeF(210, 297), QRectF(0, 0, 1, 1));
        word->script.pageCount = 3;
        word->script.pageBits = [&](int page) {
            if (page != 2)
                return Variant::fromBytes(pdf);
            // Page 2 gives a number where bytes belong, bytes that merely begin like a PDF, or an
            // empty variant. All three must end the same way.
            if (kind == 0)
                return Variant::fromI4(42);
            if (kind == 1)
                return Variant::fromBytes("%PDF-1.4 garbage garbage");
            return Variant();
        };
        CWordSession session(notifier);
        const DocumentOutcome outcome =
            session.ConvertDocument("/docs/a.docx", prefix(), ".png", 3);
        QVERIFY(!outcome.converted);
        QCOMPARE(outcome.reason.kind, FailureKind::PageNotDrawn);
        // For a page that was not drawn, the number in the reason is the page's.
        QCOMPARE(outcome.reason.number, 2);
        QVERIFY(notifier.messages.isEmpty());
        QCOMPARE(filesUnder(out.path()), (QStringList{"1.png", "2.png", "3.png"}));
        const QImage white(out.filePath("2.png"));
        QCOMPARE(white.size(), QSize(840, 1188));
        QCOMPARE(white.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(white.pixel(420, 594), qRgb(255, 255, 255));
        // Page 3 is drawn black, which shows that the loop went on after the bad page and that
        // nothing of page 2 carried over.
        QCOMPARE(QImage(out.filePath("3.png")).pixel(420, 594), qRgb(0, 0, 0));
    }

    void anUnknownExtensionShowsTheSaveMessageOncePerPage() {
        word->script.pageCount = 3;
        CWordSession session(notifier);
        const DocumentOutcome outcome =
            session.ConvertDocument("/docs/a.docx", prefix(), ".xyz", 3);
        QVERIFY(!outcome.converted);
        QCOMPARE(outcome.reason.kind, FailureKind::CannotWritePicture);
        // The outcome keeps the first failure, that of page 1, while the notifier hears of each
        // page with its own file name.
        QCOMPARE(outcome.reason.subject, out.filePath("1.xyz"));
        QCOMPARE(notifier.messages, QStringList(3, engine_messages::cannotSavePicture()));
        QCOMPARE(notifier.causes.size(), 3);
        QCOMPARE(notifier.causes[2].subject, out.filePath("3.xyz"));
        QVERIFY(filesUnder(out.path()).isEmpty());
        // Failed saves change nothing in the calls: all three pages are still fetched, and then
        // Word is closed and quit.
        QCOMPARE(word->callNames(), expectedCalls(3));
    }

    void anythingThrownEndsTheDocumentWithWordQuit() {
        struct ThrowingNotifier : IConversionNotifier {
            // Throws an int, so a handler for std::exception alone would not catch it.
            void showMessage(const QString&, const FailureReason&) override { throw 42; }
        } throwing;
        // The unknown suffix makes the first save fail, and that failure is what calls the
        // throwing notifier.
        word->script.pageCount = 3;
        CWordSession session(throwing);
        QVERIFY(!session.ConvertDocument("/docs/a.docx", prefix(), ".xyz", 3).converted);
        QVERIFY(session.holdsNothing());
        // The four calls for page 1 were made before the throw. No call for page 2 may follow,
        // only the close and the quit.
        QCOMPARE(word->callNames(), expectedCalls(1));
        QCOMPARE(word->liveObjects, 0);
    }

    void aMissingFolderFailsEverySaveButEveryPageIsGoneThrough() {
        word->script.pageCount = 2;
        CWordSession session(notifier);
        // The subfolder does not exist and the session does not create it, so both saves fail and
        // each shows its own message.
        QVERIFY(
            !session.ConvertDocument("/docs/a.docx", prefix() + "missing/", ".png", 3).converted);
        QCOMPARE(notifier.messages, QStringList(2, engine_messages::cannotSavePicture()));
        QCOMPARE(word->callNames(), expectedCalls(2));
    }

    void pictureSizeFollowsChoiceAndOrientation_data() {
        QTest::addColumn<int>("sizeChoice");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        // The sizes are A4 at 20, 10 and 4 pixels per millimetre: 210 * 20 = 4200, 210 * 10 = 2100
        // and 210 * 4 = 840.
        QTest::newRow("large portrait") << 1 << 0 << QSize(4200, 5940);
        QTest::newRow("large landscape") << 1 << 1 << QSize(5940, 4200);
        QTest::newRow("medium portrait") << 2 << 0 << QSize(2100, 2970);
        QTest::newRow("medium landscape") << 2 << 1 << QSize(2970, 2100);
        QTest::newRow("small portrait") << 3 << 0 << QSize(840, 1188);
        QTest::newRow("small landscape") << 3 << 1 << QSize(1188, 840);
    }
    void pictureSizeFollowsChoiceAndOrientation() {
        QFETCH(int, sizeChoice);
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        word->script.orientation = orientation;
        CWordSession session(notifier);
        QVERIFY(session.ConvertDocument("/docs/a.docx", prefix(), ".bmp", sizeChoice).converted);
        QCOMPARE(QImage(out.filePath("1.bmp")).size(), size);
    }

    // Word reports the orientation at the start of the document; each page still lies as it
    // is, and its picture takes the fixed size turned to match. A page that cannot be read, or
    // a square one, keeps the document's orientation.
    void eachPageTakesItsOwnOrientation_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QString>("pages"); // per page: L landscape, P portrait, S square, X no PDF
        QTest::addColumn<QList<QSize>>("sizes");
        const QSize tall(840, 1188);
        const QSize wide(1188, 840);
        QTest::newRow("landscape first") << 1 << "LPPL" << QList<QSize>{wide, tall, tall, wide};
        QTest::newRow("portrait first") << 0 << "PLP" << QList<QSize>{tall, wide, tall};
        // Both X and S fall back to the document's orientation, here landscape, while P is still
        // turned upright by its own shape.
        QTest::newRow("unreadable, square") << 1 << "PXS" << QList<QSize>{tall, wide, wide};
    }
    void eachPageTakesItsOwnOrientation() {
        QFETCH(int, orientation);
        QFETCH(QString, pages);
        QFETCH(QList<QSize>, sizes);
        const QMap<QChar, QByteArray> bits{
            {'L', makeTestPdf(QSizeF(297, 210), QRectF(0, 0, 0.5, 0.5))},
            {'P', makeTestPdf(QSizeF(210, 297), QRectF(0, 0, 0.5, 0.5))},
            {'S', makeTestPdf(QSizeF(200, 200), QRectF(0, 0, 0.5, 0.5))},
            {'X', QByteArray("%PDF-1.4 garbage")}};
        word->script.orientation = orientation;
        word->script.pageCount = static_cast<int>(pages.size());
        // Word counts pages from 1 and the string counts from 0.
        word->script.pageBits = [&](int page) { return Variant::fromBytes(bits[pages[page - 1]]); };
        CWordSession session(notifier);
        // The result is not checked, because the row with an unreadable page does not convert; its
        // pictures are written all the same.
        session.ConvertDocument("/docs/a.docx", prefix(), ".png", 3);
        for (int page = 1; page <= pages.size(); ++page) {
            const QImage picture(out.filePath(QStringLiteral("%1.png").arg(page)));
            QCOMPARE(picture.size(), sizes[page - 1]);
            if (pages[page - 1] == 'X')
                continue;
            // The page's black top-left quarter fills the picture's, undistorted.
            const QSize quarter = picture.size() / 2;
            // The points lie 10 pixels inside and outside the corner of the black quarter. This
            // holds for the square page too: on 1188 x 840 it is 840 wide and starts at column
            // 174, so its quarter ends at 174 + 420 = 594, half the picture's width.
            QVERIFY(qGray(picture.pixel(quarter.width() - 10, quarter.height() - 10)) < 30);
            QVERIFY(qGray(picture.pixel(quarter.width() + 10, quarter.height() + 10)) > 225);
        }
    }

    void pageNumbersAreNotPadded() {
        word->script.pageCount = 12;
        CWordSession session(notifier);
        QVERIFY(session.ConvertDocument("/docs/a.docx", prefix() + "doc-", ".jpg", 3).converted);
        QStringList expected;
        for (int page = 1; page <= 12; ++page)
            expected << QStringLiteral("doc-%1.jpg").arg(page);
        // filesUnder lists the names in text order, where doc-10.jpg comes before doc-2.jpg, so
        // the expected names are sorted the same way.
        expected.sort();
        QCOMPARE(filesUnder(out.path()), expected);
    }

    void thePageIsDrawnInItsShapeOverAWhitePicture_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("jpg") << ".jpg";
        QTest::newRow("png") << ".png";
        // The upper-case suffix must still select the format, and the file keeps the suffix as it
        // was given.
        QTest::newRow("bmp") << ".BMP";
    }
    void thePageIsDrawnInItsShapeOverAWhitePicture() {
        QFETCH(QString, suffix);
        // A square page with its top-left quarter black, drawn onto a portrait picture: the page
        // takes the picture's width, centred from top to bottom, and its quarter stays square.
        const QByteArray pdf = makeTestPdf(QSizeF(100, 100), QRectF(0, 0, 0.5, 0.5));
        word->script.pageBits = [&](int) { return Variant::fromBytes(pdf); };
        CWordSession session(notifier);
        QVERIFY(session.ConvertDocument("/docs/a.docx", prefix(), suffix, 3).converted);
        const QImage picture(out.filePath("1" + suffix));
        QCOMPARE(picture.size(), QSize(840, 1188));
        const auto grey = [&](int x, int y) { return qGray(picture.pixel(x, y)); };
        // The page is 840 pixels square and centred, so it covers rows 174 to 1013 and its black
        // quarter rows 174 to 593.
        const int top = (1188 - 840) / 2;
        QVERIFY(grey(10, top - 10) > 225); // white paper above the page
        QVERIFY(grey(10, top + 10) < 30);
        QVERIFY(grey(410, top + 410) < 30);  // just inside the black quarter
        QVERIFY(grey(430, top + 430) > 225); // just outside it
        // The top right and, below, the bottom left of the page must be white, which rules out a
        // mirrored or flipped page.
        QVERIFY(grey(830, top + 10) > 225);
        QVERIFY(grey(10, top + 830) > 225);
        QVERIFY(grey(10, 1178) > 225); // white paper below the page
    }

    void convertingAgainReplacesThePictures() {
        // The old file is no picture at all, so reading back a full-sized image proves that it was
        // replaced and not merely left alone.
        QFile stale(out.filePath("1.png"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old");
        stale.close();
        CWordSession session(notifier);
        QVERIFY(session.ConvertDocument("/docs/a.docx", prefix(), ".png", 3).converted);
        QCOMPARE(QImage(out.filePath("1.png")).size(), QSize(840, 1188));
        QCOMPARE(filesUnder(out.path()), QStringList{"1.png"});
    }

    void aStopRequestEndsTheDocumentAfterThePictureBeingWritten() {
        // The session gets a pointer to this flag, so the flag is declared first and outlives it.
        std::atomic<bool> stop{false};
        word->script.pageCount = 5;
        const QByteArray blank = makeTestPdf(QSizeF(210, 297), QRectF());
        word->script.pageBits = [&](int page) {
            // The stop comes while page 2 is being fetched. That page is still written, and page 3
            // is not begun.
            if (page == 2)
                stop = true;
            return Variant::fromBytes(blank);
        };
        CWordSession session(notifier, &stop);
        const DocumentOutcome outcome =
            session.ConvertDocument("/docs/a.docx", prefix(), ".png", 3);
        QVERIFY(!outcome.converted);
        QCOMPARE(outcome.reason.kind, FailureKind::Stopped);
        QCOMPARE(filesUnder(out.path()), (QStringList{"1.png", "2.png"}));
        QCOMPARE(word->callNames().last(), QStringLiteral("Application.1105"));
    }

    // A protected document is opened again with each password there is, in turn, and then with
    // the one the user gives; the first that opens it wins. Without one it fails as protected,
    // with a wrong one as no given password opening it.
    void passwordsAreTriedInTurn_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<std::optional<IConversionNotifier::PasswordAnswer>>("answer");
        QTest::addColumn<QStringList>("tried"); // "" for an Open without a password
        QTest::addColumn<bool>("asked");
        QTest::addColumn<FailureKind>("reason");
        using Answer = IConversionNotifier::PasswordAnswer;
        // An empty optional is a user who gives no password.
        const std::optional<Answer> skip;
        QTest::newRow("the second given opens it")
            << "b" << QStringList{"a", "b", "c"} << skip << QStringList{"", "a", "b"} << false
            << FailureKind::None;
        QTest::newRow("none given, the user's opens it")
            << "pw" << QStringList{} << std::optional(Answer{"pw", false}) << QStringList{"", "pw"}
            << true << FailureKind::None;
        QTest::newRow("none given, the user skips")
            << "pw" << QStringList{} << skip << QStringList{""} << true
            << FailureKind::PasswordProtected;
        // Once a password has been tried the failure is WrongPassword, even if the user then
        // skips; PasswordProtected is kept for documents on which none was tried.
        QTest::newRow("the given ones fail, the user skips")
            << "pw" << QStringList{"a"} << skip << QStringList{"", "a"} << true
            << FailureKind::WrongPassword;
        QTest::newRow("the user's is wrong")
            << "pw" << QStringList{} << std::optional(Answer{"x", false}) << QStringList{"", "x"}
            << true << FailureKind::WrongPassword;
        // The fake notes tries only for a document that has a password, so the expected list is
        // empty here, without even the "" of a plain Open. The password given must not count as
        // used.
        QTest::newRow("a document that wants none is opened once")
            << "" << QStringList{"a"} << skip << QStringList{} << false << FailureKind::None;
    }
    void passwordsAreTriedInTurn() {
        QFETCH(QString, password);
        QFETCH(QStringList, given);
        QFETCH(std::optional<IConversionNotifier::PasswordAnswer>, answer);
        QFETCH(QStringList, tried);
        QFETCH(bool, asked);
        QFETCH(FailureKind, reason);
        const QString document = QStringLiteral("/docs/locked.docx");
        if (!password.isEmpty())
            word->script.passwordFor.insert(document, password);
        PasswordNotifier prompter;
        prompter.answer = answer;
        CWordSession session(prompter);
        session.setPasswords(std::make_shared<DocumentPasswords>(given));
        const DocumentOutcome outcome = session.ConvertDocument(document, prefix(), ".png", 3);
        QCOMPARE(word->passwordsTried, tried);
        // The user is asked at most once for a document, and only after the passwords already
        // there have failed.
        QCOMPARE(prompter.asked, asked ? QStringList{document} : QStringList{});
        QCOMPARE(outcome.reason.kind, reason);
        QCOMPARE(outcome.converted, reason == FailureKind::None);
        // Having passwords at hand is not enough: the flag is set only when the document was
        // protected and one of them opened it.
        QCOMPARE(outcome.openedWithPassword, reason == FailureKind::None && !password.isEmpty());
        QCOMPARE(word->callNames().last(), QStringLiteral("Application.1105"));
        QCOMPARE(word->liveObjects, 0);
    }

    // A password the user gives for all documents is tried on the next without asking again,
    // whichever of the batch's sessions meets it.
    void aPasswordForAllServesTheNextDocuments() {
        word->script.passwordFor.insert("/docs/first.docx", "pw");
        word->script.passwordFor.insert("/docs/second.docx", "pw");
        // Both sessions hold this same list, which is how a password given in the first reaches
        // the second.
        const auto passwords = std::make_shared<DocumentPasswords>();
        PasswordNotifier prompter;
        // The second member marks the password as meant for all documents, so it is added to the
        // shared list.
        prompter.answer = IConversionNotifier::PasswordAnswer{"pw", true};
        CWordSession first(prompter);
        first.setPasswords(passwords);
        QVERIFY(first.ConvertDocument("/docs/first.docx", prefix(), ".png", 3).converted);
        // Has no answer to give, so if the second session asked, it would be recorded here and the
        // document would stay closed.
        PasswordNotifier silent;
        CWordSession second(silent);
        second.setPasswords(passwords);
        const DocumentOutcome outcome =
            second.ConvertDocument("/docs/second.docx", prefix(), ".png", 3);
        QVERIFY(outcome.converted);
        QVERIFY(outcome.openedWithPassword);
        QCOMPARE(silent.asked, QStringList{});
        // Each document is first opened without a password, even when the list already holds one
        // that fits.
        QCOMPARE(word->passwordsTried, (QStringList{"", "pw", "", "pw"}));
    }
};

QTEST_MAIN(WordSessionTest)
#include "tst_word_session.moc"
