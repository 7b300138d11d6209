/*
 * Drives "Word.Application" through automation calls made by member number, and gathers results
 * and errors in one ConvertedDocument. The walk opens the document, reads the orientation and page
 * count, then fetches the pages in order; the first failing call ends it, and what was gathered so
 * far is kept. Close and Quit are attempted whether or not the walk succeeded. Objects are
 * released before the matching CoUninitialize.
 */
#include "tests/office/WordCallSequence.h"
#include "engine/automation/ComApartment.h"
#include "engine/automation/DispatchCall.h"
#include "engine/automation/ErrorInfo.h"
#include "engine/automation/ProgIdRegistry.h"

#include <functional>

using namespace automation;

namespace {

Variant missing() {
    return Variant::missing();
}

} // namespace

ConvertedDocument convertThroughWord(const QString& path,
                                     const std::function<void(int)>& beforePage,
                                     const QString& password) {
    ConvertedDocument converted;
    CoInitialize();
    DispatchPtr app;
    HRESULT hr = CreateObject(QStringLiteral("Word.Application"), app);
    if (FAILED(hr)) {
        converted.failure = hr;
        // The error information is read before CoUninitialize ends the COM session it belongs to.
        const ExcepInfo why = GetErrorInfo();
        converted.failureText = why.description;
        converted.scode = why.scode;
        converted.detail = why.detail;
        CoUninitialize();
        return converted;
    }
    // Declared outside the try block so that it can still be closed when a later call fails.
    DispatchPtr document;
    try {
        const DispatchPtr documents = getObject(app, 6, DISPATCH_PROPERTYGET);
        Variant fileName = Variant::fromBstr(path);
        Variant no = Variant::fromI2(0);
        Variant yes = Variant::fromI2(1);
        Variant noRecent = Variant::fromI2(0);
        // One variable for each argument left out, as each is passed by reference. With the four
        // before them, Open gets 16 arguments.
        Variant absent[12];
        std::vector<Variant> openArgs = {Variant::byRef(&fileName), Variant::byRef(&no),
                                         Variant::byRef(&yes), Variant::byRef(&noRecent)};
        for (Variant& value : absent) {
            value = missing();
            openArgs.push_back(Variant::byRef(&value));
        }
        // The list holds references, so a value set now still reaches the call. absent[0] is the
        // fifth argument, the place of the password.
        if (!password.isEmpty())
            absent[0] = Variant::fromBstr(password);
        document = getObject(documents, 19, DISPATCH_METHOD, openArgs);
        converted.opened = true;
        {
            // The inner block lets these two objects go before the walk through the pages starts.
            const DispatchPtr selection = getObject(app, 5, DISPATCH_PROPERTYGET);
            const DispatchPtr pageSetup = getObject(selection, 1101, DISPATCH_PROPERTYGET);
            converted.orientation = invokeMember(pageSetup, 107, DISPATCH_PROPERTYGET, VT_I4).i4();
        }
        const DispatchPtr window = getObject(app, 4, DISPATCH_PROPERTYGET);
        const DispatchPtr pane = getObject(window, 1, DISPATCH_PROPERTYGET);
        const DispatchPtr pages = getObject(pane, 19, DISPATCH_PROPERTYGET);
        // A failure before this point leaves the count at -1, which tells it apart from a document
        // with 0 pages.
        converted.count = invokeMember(pages, 2, DISPATCH_PROPERTYGET, VT_I4).i4();
        for (int n = 1; n <= converted.count; ++n) {
            // Runs before any call for page n, so whatever the test disturbs is met by that page's
            // own calls.
            if (beforePage)
                beforePage(n);
            const DispatchPtr selection = getObject(window, 4, DISPATCH_PROPERTYGET);
            Variant what = Variant::fromI4(1);
            Variant which = missing();
            Variant count = Variant::fromI4(n);
            Variant name = missing();
            // Called for its effect on the selection, before the page is fetched; the object it
            // returns is dropped.
            getObject(selection, 173, DISPATCH_METHOD,
                      {Variant::byRef(&what), Variant::byRef(&which), Variant::byRef(&count),
                       Variant::byRef(&name)});
            const DispatchPtr page = getObject(pages, 0, DISPATCH_METHOD, {Variant::fromI4(n)});
            const Variant bits = invokeMember(page, 8, DISPATCH_PROPERTYGET, VT_VARIANT);
            // Anything but a byte array is kept as an empty entry, so page n stays at index n - 1.
            converted.pages.append(bits.vt() == (VT_ARRAY | VT_UI1) ? bits.bytes() : QByteArray());
        }
    } catch (const AutomationError& error) {
        // Pages fetched earlier remain: a failure at page 2 of 3 leaves a count of 3 and one entry
        // in the list.
        converted.failure = error.code();
        converted.failureText = error.description();
        converted.scode = error.scode();
        converted.detail = error.detail();
    }
    // From here on a failure only clears this flag, so the walk's own error is not overwritten.
    bool closed = true;
    try {
        // Null when Open failed; there is then nothing to close and the flag stays true.
        if (document) {
            Variant a = missing(), b = missing(), c = missing();
            invokeMember(document, 1105, DISPATCH_METHOD, VT_EMPTY,
                         {Variant::byRef(&a), Variant::byRef(&b), Variant::byRef(&c)});
        }
    } catch (const AutomationError&) {
        closed = false;
    }
    // The document is let go before the application is told to quit.
    document.Release();
    try {
        // Quit is tried even when Close failed, so that the application is not left running.
        Variant a = missing(), b = missing(), c = missing();
        invokeMember(app, 1105, DISPATCH_METHOD, VT_EMPTY,
                     {Variant::byRef(&a), Variant::byRef(&b), Variant::byRef(&c)});
    } catch (const AutomationError&) {
        closed = false;
    }
    converted.closedAndQuit = closed;
    app.Release();
    CoUninitialize();
    return converted;
}
