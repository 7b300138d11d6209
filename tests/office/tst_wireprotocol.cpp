// The messages between the program and the office server, without a server.

#include "office/protocol/WireProtocol.h"

#include <QTest>

#include <cerrno>

using namespace automation;
using namespace office;

// Encodes requests and replies into byte arrays and decodes them again in the same process, so no
// server or socket takes part. The tests that expect success compare the decoded fields with those
// put in. The tests that expect refusal hand over values the encoder must turn down, or bytes cut
// or altered by hand, and look only at the returned verdict. No test shares state with another;
// where a _data method exists, Qt Test runs it first and then calls the test once for each row.
class WireProtocolTest : public QObject {
    Q_OBJECT

private slots:
    // A row carries only an index into the values array of the test below, so both lists must keep
    // the same order and length: row "bytes" is 5 and picks the sixth entry. A new kind of value
    // needs a line in both.
    void argumentsSurviveTheTrip_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("empty") << 0;
        QTest::newRow("i2") << 1;
        QTest::newRow("i4") << 2;
        QTest::newRow("bstr with Chinese and #%?") << 3;
        QTest::newRow("missing") << 4;
        QTest::newRow("bytes") << 5;
        QTest::newRow("r8") << 6;
        QTest::newRow("bool") << 7;
    }

    void argumentsSurviveTheTrip() {
        QFETCH(int, which);
        // The byte value gives its length because a zero sits in the middle: 8 characters, the
        // zero and 0xff make 10, and the literal's own terminator is the 11th. Without the length
        // the array would stop after 8 bytes.
        const Variant values[] = {
            Variant(),
            Variant::fromI2(-3),
            Variant::fromI4(123456789),
            Variant::fromBstr(QStringLiteral("/tmp/a b#c%d?e 中文.docx")),
            Variant::missing(),
            Variant::fromBytes(QByteArray("%PDF-1.7\0\xff", 11)),
            Variant::fromR8(2.5),
            Variant::fromBool(true),
        };
        // byRef takes an address, so the value referred to needs a variable of its own that lives
        // until the request is encoded.
        Variant target = values[which];
        wire::Request request;
        request.objectId = 42;
        request.dispId = 19;
        request.invokeKind = DISPATCH_METHOD;
        // The same value goes once behind a reference and once directly, so both ways of passing
        // it are covered in every row.
        request.args = {Variant::byRef(&target), values[which]};
        QByteArray body;
        QVERIFY(wire::encodeRequest(request, body));

        wire::Request decoded;
        QVERIFY(wire::decodeRequest(body, decoded));
        QCOMPARE(decoded.objectId, 42);
        QCOMPARE(decoded.dispId, 19);
        QCOMPARE(decoded.invokeKind, DISPATCH_METHOD);
        QCOMPARE(decoded.args.size(), size_t{2});
        QCOMPARE(decoded.args[0].vt(), VARTYPE(VT_BYREF | VT_VARIANT));
        // deref lets one loop check both arguments. All the accessors are compared, not only the
        // one that fits the type, so a decoded value must also answer the unfitting ones as the
        // original does.
        for (const Variant& arg : decoded.args) {
            const Variant& got = arg.deref();
            QCOMPARE(got.vt(), values[which].vt());
            QCOMPARE(got.i4(), values[which].i4());
            QCOMPARE(got.i2(), values[which].i2());
            QCOMPARE(got.bstr(), values[which].bstr());
            QCOMPARE(got.bytes(), values[which].bytes());
            QCOMPARE(got.error(), values[which].error());
            QCOMPARE(got.r8(), values[which].r8());
            QCOMPARE(got.boolValue(), values[which].boolValue());
        }
    }

    void repliesCarryFailuresObjectsAndValues() {
        wire::Reply reply;
        reply.hr = DISP_E_EXCEPTION;
        reply.source = QStringLiteral("src");
        reply.description = QStringLiteral("无法打开");
        reply.objectId = 7;
        reply.value = Variant::fromBytes("pdf");
        reply.takesNoOtherDocument = true;
        // The third argument arrives as systemError, which is why EPERM is expected below without
        // being set by name.
        reply.failure = FailureReason::because(FailureKind::CannotStartServer,
                                               FailureCause::ConfinementRuleRefused, EPERM);
        reply.failure.subject = QStringLiteral("/docs/报告.docx");
        reply.failure.causePath = QStringLiteral("/usr/share/fonts");
        reply.failure.detail = QStringLiteral("LibreOffice's own words");
        reply.failure.number = 42;
        // Width and height differ, so a swap of the two on the way would show.
        reply.failure.pictureSize = QSize(16384, 10);
        reply.failure.pictureFormat = QStringLiteral("webp");
        QByteArray body;
        QVERIFY(wire::encodeReply(reply, body));
        wire::Reply decoded;
        QVERIFY(wire::decodeReply(body, decoded));
        QVERIFY(decoded.takesNoOtherDocument);
        QCOMPARE(decoded.hr, DISP_E_EXCEPTION);
        QCOMPARE(decoded.source, reply.source);
        QCOMPARE(decoded.description, reply.description);
        QCOMPARE(decoded.objectId, 7);
        QCOMPARE(decoded.value.bytes(), QByteArray("pdf"));
        QCOMPARE(decoded.failure.kind, reply.failure.kind);
        QCOMPARE(decoded.failure.cause, reply.failure.cause);
        QCOMPARE(decoded.failure.subject, reply.failure.subject);
        QCOMPARE(decoded.failure.causePath, reply.failure.causePath);
        QCOMPARE(decoded.failure.detail, reply.failure.detail);
        QCOMPARE(decoded.failure.number, 42);
        QCOMPARE(decoded.failure.systemError, EPERM);
        QCOMPARE(decoded.failure.pictureSize, QSize(16384, 10));
        QCOMPARE(decoded.failure.pictureFormat, QStringLiteral("webp"));
    }

    // A kind or cause this side does not know is a broken peer, not a reason to guess at.
    void repliesWithUnknownReasonsAreRefused_data() {
        QTest::addColumn<int>("at");
        // After the status, the two empty texts, the code, the object and the flag.
        QTest::newRow("kind") << 21;
        QTest::newRow("cause") << 22;
    }
    // The untouched reply must decode first; otherwise a refusal further down could come from
    // something other than the changed byte. The offsets hold only while the fields before them
    // keep their encoded sizes.
    void repliesWithUnknownReasonsAreRefused() {
        QFETCH(int, at);
        wire::Reply reply;
        reply.source = QStringLiteral("");
        reply.description = QStringLiteral("");
        QByteArray body;
        QVERIFY(wire::encodeReply(reply, body));
        wire::Reply decoded;
        QVERIFY(wire::decodeReply(body, decoded));
        body[at] = '\xff';
        QVERIFY(!wire::decodeReply(body, decoded));
        // Cutting at the offset drops the altered byte itself: for 21, bytes 0 to 20 remain, all
        // valid. This refusal is therefore about the missing rest, not about an unknown value.
        QVERIFY(!wire::decodeReply(body.left(at), decoded));
    }

    // One level of reference crosses, as the round trip above shows. Here the argument refers to
    // outer, which itself refers to inner, and the encoder must report failure for that second
    // level.
    void valuesThatCannotCrossAreRefused() {
        Variant inner = Variant::fromI4(1);
        Variant outer = Variant::byRef(&inner);
        wire::Request request;
        request.args = {Variant::byRef(&outer)};
        QByteArray body;
        QVERIFY(!wire::encodeRequest(request, body));
    }

    void brokenMessagesAreRefused_data() {
        QTest::addColumn<QByteArray>("body");
        wire::Request request;
        request.args = {Variant::fromBstr(QStringLiteral("long enough text"))};
        QByteArray good;
        wire::encodeRequest(request, good);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << good.left(good.size() - 5);
        QTest::newRow("unknown kind") << QByteArray("\x09\0\0\0\0", 5);
        // Writing to the copy leaves the good message as it was. 0x7f keeps the top bit clear, so
        // the count is huge but not negative even if read as signed, while only one argument
        // follows.
        QByteArray tooMany = good;
        tooMany[11] = '\x7f'; // the argument count's high byte (after kind, object, member, kind)
        QTest::newRow("absurd argument count") << tooMany;
    }

    void brokenMessagesAreRefused() {
        QFETCH(QByteArray, body);
        wire::Request decoded;
        QVERIFY(!wire::decodeRequest(body, decoded));
    }

    // The length counts the body alone, not its own 4 bytes: "abc" gives 4 + 3 = 7 bytes in all
    // and an announced 3. frameLength gets a bare pointer without a size, so its caller must
    // already hold the whole header.
    void framesAnnounceTheirLength() {
        const QByteArray framed = wire::frame("abc");
        QCOMPARE(framed.size(), 7);
        QCOMPARE(wire::frameLength(framed.constData()), 3u);
        QCOMPARE(framed.mid(4), QByteArray("abc"));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(WireProtocolTest)
#include "tst_wireprotocol.moc"
