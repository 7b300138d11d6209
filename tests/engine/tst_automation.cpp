/*
 * Tests the automation layer without a real server: a ScriptedObject behind a DispatchPtr runs a
 * handler chosen by the test, which decides what Invoke answers. The slots cover conversion of
 * results, argument order, errors, reference counting, the apartment count and creation by ProgID.
 * Qt Test runs them one after another on one thread, so the apartment count and
 * ScriptedObject::alive carry over from slot to slot, and a slot that initialises must also
 * uninitialise.
 */
#include "engine/automation/ComApartment.h"
#include "engine/automation/DispatchCall.h"
#include "engine/automation/ProgIdRegistry.h"

#include <QTest>

#include <functional>

using namespace automation;

// Makes Variant known to Qt's meta-type system, through which addColumn and QFETCH pass the
// table's values. The macro belongs outside any namespace.
Q_DECLARE_METATYPE(automation::Variant)

namespace {

// An object whose Invoke is whatever the test says; counts the objects alive.
class ScriptedObject : public DispatchObject {
public:
    using Handler = std::function<HRESULT(std::span<Variant>, Variant*, ExcepInfo*)>;
    explicit ScriptedObject(Handler handler) : m_handler(std::move(handler)) { ++alive; }
    HRESULT Invoke(DISPID, std::uint16_t, std::span<Variant> args, Variant* result,
                   ExcepInfo* excepInfo) override {
        return m_handler(args, result, excepInfo);
    }
    static inline int alive = 0;

protected:
    // Protected, so a test cannot delete an object or put it on the stack; it goes when its last
    // reference is released.
    ~ScriptedObject() override { --alive; }

private:
    Handler m_handler;
};

// The handler keeps a copy of `value`, so an object held in that Variant lives at least as long as
// the one returned here.
DispatchPtr returning(Variant value) {
    return DispatchPtr(new ScriptedObject([value](std::span<Variant>, Variant* result, ExcepInfo*) {
        *result = value;
        return S_OK;
    }));
}

} // namespace

class AutomationTest : public QObject {
    Q_OBJECT
private slots:
    void numericResultsConvertToI4_data() {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<bool>("converts");
        QTest::addColumn<int>("expected");
        QTest::newRow("I2") << Variant::fromI2(-7) << true << -7;
        QTest::newRow("I4") << Variant::fromI4(123456) << true << 123456;
        // Automation's true is -1, all bits set, and the conversion keeps that value.
        QTest::newRow("bool") << Variant::fromBool(true) << true << -1;
        QTest::newRow("whole double") << Variant::fromR8(3.0) << true << 3;
        // Beyond the largest 32-bit integer, 2147483647, so it must be refused and not cut down to
        // fit.
        QTest::newRow("double too large") << Variant::fromR8(1e12) << false << 0;
        // Text is not parsed, even when it spells a number. In the rows that do not convert, the
        // expected 0 is just a filler that is never compared.
        QTest::newRow("text") << Variant::fromBstr(QStringLiteral("1")) << false << 0;
        QTest::newRow("empty") << Variant() << false << 0;
        QTest::newRow("bytes") << Variant::fromBytes("x") << false << 0;
        QTest::newRow("missing") << Variant::missing() << false << 0;
    }
    void numericResultsConvertToI4() {
        QFETCH(Variant, value);
        QFETCH(bool, converts);
        QFETCH(int, expected);
        const DispatchPtr object = returning(value);
        if (converts) {
            QCOMPARE(invokeMember(object, 1, DISPATCH_PROPERTYGET, VT_I4).i4(), expected);
        } else {
            QVERIFY_THROWS_EXCEPTION(AutomationError,
                                     invokeMember(object, 1, DISPATCH_PROPERTYGET, VT_I4));
        }
    }

    void argumentsArriveLastFirst() {
        QStringList seen;
        const DispatchPtr object(
            new ScriptedObject([&seen](std::span<Variant> args, Variant*, ExcepInfo*) {
                for (const Variant& arg : args)
                    seen << arg.deref().bstr();
                return S_OK;
            }));
        // One argument goes by reference and two by value; deref() in the handler reads both
        // kinds. The Variant pointed at has to outlive the call.
        Variant a = Variant::fromBstr(QStringLiteral("a"));
        invokeMember(object, 1, DISPATCH_METHOD, VT_EMPTY,
                     {Variant::byRef(&a), Variant::fromBstr(QStringLiteral("b")),
                      Variant::fromBstr(QStringLiteral("c"))});
        QCOMPARE(seen, (QStringList{"c", "b", "a"}));
    }

    void failuresBecomeExceptionsWithTheServersDescription() {
        const DispatchPtr object(new ScriptedObject([](std::span<Variant>, Variant*, ExcepInfo* e) {
            e->description = QStringLiteral("文档已损坏");
            return DISP_E_EXCEPTION;
        }));
        try {
            invokeMember(object, 1, DISPATCH_METHOD, VT_EMPTY);
            QFAIL("no exception");
        } catch (const AutomationError& error) {
            QCOMPARE(error.code(), DISP_E_EXCEPTION);
            QCOMPARE(error.description(), QStringLiteral("文档已损坏"));
        }
        // A null handle must be reported as the same exception, without any object to invoke.
        QVERIFY_THROWS_EXCEPTION(AutomationError,
                                 invokeMember(DispatchPtr(), 1, DISPATCH_METHOD, VT_EMPTY));
    }

    void anObjectResultMustBeAnObject() {
        QVERIFY_THROWS_EXCEPTION(AutomationError,
                                 getObject(returning(Variant::fromI4(1)), 1, DISPATCH_PROPERTYGET));
        const DispatchPtr inner = returning(Variant());
        const DispatchPtr got =
            getObject(returning(Variant::fromDispatch(inner)), 1, DISPATCH_PROPERTYGET);
        // Comparing the pointers shows that the very same object came back, not merely an equal
        // one.
        QCOMPARE(got.get(), inner.get());
    }

    void handlesReleaseWhatTheyHold() {
        // The counts below are absolute, so the slot starts from zero.
        ScriptedObject::alive = 0;
        {
            DispatchPtr first = returning(Variant());
            DispatchPtr second = returning(Variant());
            QCOMPARE(ScriptedObject::alive, 2);
            DispatchPtr copy = first;
            first = second; // replacing releases one reference, the copy keeps the object
            QCOMPARE(ScriptedObject::alive, 2);
            // The copy held the last reference to the first object, so one object remains, shared
            // by `first` and `second`.
            copy.Release();
            QCOMPARE(ScriptedObject::alive, 1);
            Variant held = Variant::fromDispatch(second);
            second.Release();
            first.Release();
            QCOMPARE(ScriptedObject::alive, 1); // the Variant still holds it
            // Both handles are already released, so clearing the Variant drops the last reference.
            held.clear();
            QCOMPARE(ScriptedObject::alive, 0);
        }
        // The handles were empty when the scope closed, so their destructors must not release
        // anything again.
        QCOMPARE(ScriptedObject::alive, 0);
    }

    void initialisationIsCountedPerThread() {
        QCOMPARE(CoInitializeCount(), 0);
        QCOMPARE(CoInitialize(), S_OK);
        // S_FALSE means the thread was already initialised. It still counts as a success and needs
        // a CoUninitialize of its own, hence the count of 2.
        QCOMPARE(CoInitialize(), S_FALSE);
        QCOMPARE(CoInitializeCount(), 2);
        CoUninitialize();
        CoUninitialize();
        CoUninitialize(); // one too many does not go below zero
        QCOMPARE(CoInitializeCount(), 0);
    }

    void progIdsAreCreatedOnlyWhenRegisteredAndInitialised() {
        DispatchPtr object;
        RegisterProgId(QStringLiteral("Test.Object"), [](DispatchPtr& out) {
            out = returning(Variant());
            return S_OK;
        });
        // The name is registered, yet creation is refused: without CoInitialize on this thread
        // even a known name gives CO_E_NOTINITIALIZED.
        QCOMPARE(CreateObject(QStringLiteral("Test.Object"), object), CO_E_NOTINITIALIZED);
        CoInitialize();
        QCOMPARE(CreateObject(QStringLiteral("Test.Missing"), object), REGDB_E_CLASSNOTREG);
        QVERIFY(!object);
        QCOMPARE(CreateObject(QStringLiteral("Test.Object"), object), S_OK);
        QVERIFY(object);
        // A failed creation leaves no object behind, not even the one held before.
        QCOMPARE(CreateObject(QStringLiteral("Test.Missing"), object), REGDB_E_CLASSNOTREG);
        QVERIFY(!object);
        // Balances the CoInitialize above, so the thread's count is back where it was.
        CoUninitialize();
    }
};

// Needs no display, as it runs on a QCoreApplication. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AutomationTest)
#include "tst_automation.moc"
