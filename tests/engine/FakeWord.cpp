/*
 * Plays the part of Word behind the "Word.Application" ProgID. Creating it yields a FakeObject
 * named "Application"; each Invoke records the call, applies the scripted failures and then lets
 * answer() turn the object's name and the DISPID into a value or a further FakeObject. The objects
 * of one registration share a FakeWordState, so the path given to Documents.Open and the page
 * chosen through PageSelection steer later answers, whichever object gives them.
 */
#include "tests/engine/FakeWord.h"

#include "common/WordErrors.h"
#include "engine/automation/ProgIdRegistry.h"
#include "tests/engine/TestPdf.h"

using namespace automation;

namespace {

// A blank A4 page lying as the page setup says, as Word's pages do.
const QByteArray& blankPage(int orientation) {
    // An empty rectangle scales to no width and no height, so makeTestPdf fills nothing. Each PDF
    // is built once, on first use, and then handed out by reference.
    static const QByteArray portrait = makeTestPdf(QSizeF(210, 297), QRectF());
    static const QByteArray landscape = makeTestPdf(QSizeF(297, 210), QRectF());
    return orientation == 1 ? landscape : portrait;
}

// The type is part of the text, so a test can tell I2(1) from I4(1). An omitted argument travels
// as VT_ERROR, which is why "missing" is picked out from the other error values there.
QString describeValue(const Variant& value) {
    switch (value.vt()) {
    case VT_EMPTY:
        return QStringLiteral("empty");
    case VT_I2:
        return QStringLiteral("I2(%1)").arg(value.i2());
    case VT_I4:
        return QStringLiteral("I4(%1)").arg(value.i4());
    case VT_BSTR:
        return QStringLiteral("BSTR(%1)").arg(value.bstr());
    case VT_ERROR:
        return value.isMissing() ? QStringLiteral("missing")
                                 : QStringLiteral("error(%1)").arg(value.error());
    default:
        return QStringLiteral("vt(%1)").arg(value.vt());
    }
}

// Describes the Variant a reference points at as it stands during the call, so a later change by
// the caller does not alter the record.
QString describeArgument(const Variant& argument) {
    if (argument.vt() == (VT_BYREF | VT_VARIANT))
        return QStringLiteral("byref:") + describeValue(argument.deref());
    return describeValue(argument);
}

// One class serves for every object of the model; only m_name tells them apart. The constructor
// and destructor keep liveObjects in step, so a test can check that a conversion released all it
// was given.
class FakeObject : public DispatchObject {
public:
    FakeObject(std::shared_ptr<FakeWordState> state, QString name)
        : m_state(std::move(state)), m_name(std::move(name)) {
        ++m_state->liveObjects;
    }

    HRESULT Invoke(DISPID dispId, std::uint16_t kind, std::span<Variant> argsLastFirst,
                   Variant* result, ExcepInfo* excepInfo) override {
        FakeWordCall call{m_name, dispId, kind, {}};
        // Arguments arrive last first; walking them backwards records them in the order the caller
        // wrote them.
        for (auto it = argsLastFirst.rbegin(); it != argsLastFirst.rend(); ++it)
            call.arguments << describeArgument(*it);
        // Recorded before any failure is decided, so failed calls appear in the list too.
        m_state->calls.push_back(call);
        // Index 1 of four arguments, last first, is the third as written: (1, 1, 5, missing) makes
        // the current page 5. This comes before the failure check below, so with failOnPage 5 this
        // very call can already fail.
        if (m_name == QLatin1String("PageSelection") && dispId == 173 && argsLastFirst.size() == 4)
            m_state->currentPage = argsLastFirst[1].deref().i4();

        const FakeWordScript& script = m_state->script;
        if (script.failObject == m_name && script.failDispId == dispId &&
            (script.failOnPage == 0 || script.failOnPage == m_state->currentPage)) {
            if (excepInfo)
                excepInfo->description = QStringLiteral("scripted failure");
            return DISP_E_EXCEPTION;
        }
        if (m_name == QLatin1String("Documents") && dispId == 19 && !argsLastFirst.empty()) {
            // The last element is the first argument as written, the path. It is kept even when
            // opening then fails, and later selects the page count.
            m_state->openedPath = argsLastFirst.back().deref().bstr();
            if (!script.failOpenFor.isEmpty() && m_state->openedPath == script.failOpenFor)
                return DISP_E_EXCEPTION;
            if (script.passwordFor.contains(m_state->openedPath)) {
                // The password is the fifth argument as written: with 16 arguments it sits at
                // index 11, with 5 at index 0. With fewer than 5 the unsigned subtraction wraps
                // round, but the size test below keeps that index from being used.
                const std::size_t passwordArgument = argsLastFirst.size() - 1 - 4;
                const Variant& given = argsLastFirst.size() > 4
                                           ? argsLastFirst[passwordArgument].deref()
                                           : Variant::missing();
                // Each try is noted before it is judged, the right password included; anything but
                // text is noted as an empty string.
                m_state->passwordsTried << (given.vt() == VT_BSTR ? given.bstr() : QString());
                if (given.vt() != VT_BSTR ||
                    given.bstr() != script.passwordFor.value(m_state->openedPath)) {
                    if (excepInfo != nullptr)
                        excepInfo->scode = word_error::PasswordProtected;
                    return DISP_E_EXCEPTION;
                }
            }
        }
        return answer(dispId, result);
    }

protected:
    ~FakeObject() override { --m_state->liveObjects; }

private:
    HRESULT object(const QString& name, Variant* result) {
        *result = Variant::fromDispatch(DispatchPtr(new FakeObject(m_state, name)));
        return S_OK;
    }

    // The keys are "<object>.<DISPID>", and together they are the whole of the model: a member not
    // listed here answers DISP_E_MEMBERNOTFOUND, so a conversion that starts to use another one
    // needs a new entry. The branches that merely return S_OK leave `result` untouched.
    HRESULT answer(DISPID dispId, Variant* result) {
        const QString key = m_name + QLatin1Char('.') + QString::number(dispId);
        if (key == QLatin1String("Application.6"))
            return object(QStringLiteral("Documents"), result);
        if (key == QLatin1String("Documents.19"))
            return object(QStringLiteral("Document"), result);
        if (key == QLatin1String("Application.5"))
            return object(QStringLiteral("Selection"), result);
        if (key == QLatin1String("Selection.1101"))
            return object(QStringLiteral("PageSetup"), result);
        if (key == QLatin1String("PageSetup.107")) {
            *result = Variant::fromI4(m_state->script.orientation);
            return S_OK;
        }
        if (key == QLatin1String("Application.4"))
            return object(QStringLiteral("Window"), result);
        if (key == QLatin1String("Window.1"))
            return object(QStringLiteral("Pane"), result);
        if (key == QLatin1String("Pane.19"))
            return object(QStringLiteral("Pages"), result);
        // The count for the document opened last, or the general pageCount when the script has
        // none for its path.
        if (key == QLatin1String("Pages.2")) {
            *result = Variant::fromI4(
                m_state->script.pageCountFor.value(m_state->openedPath, m_state->script.pageCount));
            return S_OK;
        }
        if (key == QLatin1String("Window.4"))
            return object(QStringLiteral("PageSelection"), result);
        if (key == QLatin1String("Window.14"))
            return object(QStringLiteral("View"), result);
        if (key == QLatin1String("View.36"))
            return S_OK;
        if (key == QLatin1String("PageSelection.173"))
            return object(QStringLiteral("Range"), result);
        if (key == QLatin1String("Pages.0"))
            return object(QStringLiteral("Page"), result);
        // A "Page" object does not know its own number: the bits follow currentPage, so a page
        // must be selected through PageSelection first. Until then pageBits is asked for page 0.
        if (key == QLatin1String("Page.8")) {
            *result = m_state->script.pageBits
                          ? m_state->script.pageBits(m_state->currentPage)
                          : Variant::fromBytes(blankPage(m_state->script.orientation));
            return S_OK;
        }
        if (key == QLatin1String("Document.1105") || key == QLatin1String("Application.1105"))
            return S_OK;
        return DISP_E_MEMBERNOTFOUND;
    }

    std::shared_ptr<FakeWordState> m_state;
    QString m_name;
};

} // namespace

QStringList FakeWordState::callNames() const {
    QStringList names;
    for (const FakeWordCall& call : calls)
        names << call.object + QLatin1Char('.') + QString::number(call.dispId);
    return names;
}

void registerFakeWord(const std::shared_ptr<FakeWordState>& state) {
    // The factory holds its own shared_ptr, so the state lives at least as long as the factory
    // does.
    RegisterProgId(QStringLiteral("Word.Application"), [state](DispatchPtr& object) {
        ++state->applicationsCreated;
        object = DispatchPtr(new FakeObject(state, QStringLiteral("Application")));
        return S_OK;
    });
}

void unregisterFakeWord() {
    // No factory: CreateObject answers REGDB_E_CLASSNOTREG.
    RegisterProgId(QStringLiteral("Word.Application"), {});
}
