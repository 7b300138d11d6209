/*
 * Drives one Word automation server through one document at a time. ConvertDocument starts the
 * server, opens the file, with passwords if it asks for them, reads the page count and turns each
 * wanted page into a PageJob, which is exported here or handed to the sink. Failed automation
 * calls arrive as exceptions and end up in the DocumentOutcome. Objects in use are kept in
 * members, so that CloseAndQuit can close and release them however far the work got.
 */
#include "engine/session/WordSession.h"

#include "common/WordDispIds.h"
#include "common/WordErrors.h"
#include "engine/automation/CallDeadline.h"
#include "engine/automation/ComApartment.h"
#include "engine/automation/DispatchCall.h"
#include "engine/automation/ErrorInfo.h"
#include "engine/automation/ProgIdRegistry.h"
#include "engine/batch/EngineMessages.h"
#include "engine/batch/ExceptionFailure.h"
#include "engine/pictures/PictureSize.h"
#include "engine/session/AutomationFailure.h"

#include <new>
#include <optional>

#include <vector>

using namespace automation;
namespace id = word_dispid;

namespace {

// Word's optional parameters are VARIANT*: each argument points at its value.
std::vector<Variant> byReference(std::vector<Variant>& values) {
    // The references point into `values`, so that vector must outlive the call and must not be
    // resized before it returns.
    std::vector<Variant> references;
    references.reserve(values.size());
    for (Variant& value : values)
        references.push_back(Variant::byRef(&value));
    return references;
}

void invokeWithMissingArguments(const DispatchPtr& target, DISPID dispId, std::size_t count) {
    std::vector<Variant> missing(count, Variant::missing());
    invokeMember(target, dispId, DISPATCH_METHOD, VT_EMPTY, byReference(missing));
}

// LibreOffice wants a password for the document, and the one given, if any, is not it.
bool wantsPassword(const AutomationError& error) {
    return error.scode() == word_error::PasswordProtected;
}

// Every password there is was tried on the document, and none opened it.
struct NoPasswordOpens {};

// The number is not padded: prefix "a_", page 12 and suffix ".png" give "a_12.png".
QString pictureFileName(const QString& prefix, std::int32_t pageNumber, const QString& suffix) {
    return prefix + QString::asprintf("%ld", static_cast<long>(pageNumber)) + suffix;
}

} // namespace

// The notifier and the flag are borrowed, so both must outlive their use by the session.
CWordSession::CWordSession(IConversionNotifier& notifier, const std::atomic<bool>* stopRequested)
    : m_notifier(notifier), m_stopRequested(stopRequested) {}

// After a bare StartWord this still quits Word and balances COM; after ConvertDocument nothing is
// left to do.
CWordSession::~CWordSession() {
    CloseAndQuit();
}

// Without a flag the session cannot be stopped. Relaxed order is enough, because no other data is
// read on the strength of the flag.
bool CWordSession::stopRequested() const {
    return m_stopRequested && m_stopRequested->load(std::memory_order_relaxed);
}

bool CWordSession::StartWord(const QString& documentPath) {
    m_documents.Release();
    // Filled in before anything can throw; success clears it, and the failure paths below only
    // refine it.
    m_startFailure = FailureReason::of(FailureKind::CannotStartServer, documentPath);
    try {
        CoInitialize();
        // Counted only once CoInitialize has returned, so a throw from it is not balanced. A start
        // that fails later leaves the count raised until CloseAndQuit.
        ++m_comInitializations;
        DispatchPtr app;
        const HRESULT created = CreateObject(kWordProgId, app);
        if (SUCCEEDED(created) && app) {
            m_app = app;
            m_startFailure = {};
            return true;
        }
        // The server's reason as it made it; a refusal that left none keeps its status code.
        ExcepInfo why = GetErrorInfo();
        if (why.failure.isFailure()) {
            // The server's reason replaces the whole value, so the kind and the document's path
            // are put back afterwards.
            m_startFailure = std::move(why.failure);
            m_startFailure.kind = FailureKind::CannotStartServer;
            m_startFailure.subject = documentPath;
        } else {
            m_startFailure.cause = FailureCause::AutomationRefused;
            // A success code that came without an object would read as no error, so E_POINTER is
            // recorded instead.
            m_startFailure.number = FAILED(created) ? created : E_POINTER;
        }
    } catch (...) {
        // A failed start of Word must not take the batch down; what was thrown is said.
        const FailureReason thrown = failureOfCurrentException();
        // Only the cause and detail are taken over; the kind and the document's path set at the
        // top stay.
        m_startFailure.cause = thrown.cause;
        m_startFailure.detail = thrown.detail;
    }
    m_notifier.showMessage(engine_messages::cannotStartWord(), m_startFailure);
    return false;
}

// Objects are released before the application they came from, and COM is uninitialised last, since
// its objects must not be used after that.
void CWordSession::CloseAndQuit() {
    m_selection.Release();
    if (m_document) {
        try {
            invokeWithMissingArguments(m_document, id::DocumentClose, 3);
        } catch (...) {
            // Word no longer answering must not keep its objects or the apartment alive.
        }
        m_document.Release();
    }
    m_documents.Release();
    // Quit has a try block of its own, so it is sent even when Close has failed.
    if (m_app) {
        try {
            invokeWithMissingArguments(m_app, id::ApplicationQuit, 3);
        } catch (...) {
        }
        m_app.Release();
    }
    // Two starts with no CloseAndQuit between them, for example, need two calls here.
    for (; m_comInitializations > 0; --m_comInitializations)
        CoUninitialize();
}

DocumentOutcome CWordSession::ConvertDocument(const QString& documentPath,
                                              const QString& outputPrefix,
                                              const QString& outputSuffix,
                                              std::int32_t sizeChoice) {
    // Arguments not set here stay missing, apart from the password, which openDocument sets on
    // each try.
    std::vector<Variant> openArguments(id::DocumentsOpenArgumentCount, Variant::missing());
    openArguments[0] = Variant::fromBstr(documentPath);
    openArguments[1] = Variant::fromI2(0); // ConfirmConversions: false
    openArguments[2] = Variant::fromI2(1); // ReadOnly: true
    openArguments[3] = Variant::fromI2(0); // AddToRecentFiles: false

    DocumentOutcome outcome;
    if (!StartWord(documentPath)) {
        outcome.fail(m_startFailure);
        // No Word is held here, but the failed start may have initialised COM, which this undoes.
        CloseAndQuit();
        return outcome;
    }

    DispatchPtr pageSetup;
    DispatchPtr window;
    DispatchPtr pane;
    DispatchPtr pages;
    // While this is true, an error without a known code is reported as a damaged document;
    // afterwards it counts as some other failure.
    bool opening = true;
    // The document's time starts once Word runs: starting LibreOffice is not the document's.
    std::optional<ScopedCallDeadline> deadline;
    // A limit of 120 seconds puts the deadline 120 seconds after this moment. With 0 the optional
    // stays empty and outOfTime is false throughout.
    if (m_documentTimeout.count() > 0)
        deadline.emplace(CallDeadline{m_now() + m_documentTimeout, m_documentTimeout});
    // `deadline` is tested first, so the thread's deadline is dereferenced only while one has been
    // set here.
    const auto outOfTime = [&] { return deadline && m_now() >= ThreadCallDeadline()->at; };
    try {
        m_documents = getObject(m_app, id::ApplicationDocuments, DISPATCH_PROPERTYGET);
        // Held in a member so that CloseAndQuit can close the document even if a later call
        // throws.
        m_document = openDocument(openArguments, documentPath, outcome);
        opening = false;
        if (m_markup != Markup::None)
            showMarkup();
        m_selection = getObject(m_app, id::ApplicationSelection, DISPATCH_PROPERTYGET);
        pageSetup = getObject(m_selection, id::SelectionPageSetup, DISPATCH_PROPERTYGET);
        // The size is worked out once, from the orientation at the selection, and is shared by the
        // document's pages.
        const std::int32_t orientation =
            invokeMember(pageSetup, id::PageSetupOrientation, DISPATCH_PROPERTYGET, VT_I4).i4();
        const QSize size = pictureSize(sizeChoice, orientation);

        window = getObject(m_app, id::ApplicationActiveWindow, DISPATCH_PROPERTYGET);
        pane = getObject(window, id::WindowActivePane, DISPATCH_PROPERTYGET);
        pages = getObject(pane, id::PanePages, DISPATCH_PROPERTYGET);
        const std::int32_t count =
            invokeMember(pages, id::PagesCount, DISPATCH_PROPERTYGET, VT_I4).i4();

        // Set before the loop, so a document whose pages are all filtered out still counts as
        // converted.
        outcome.converted = true;
        outcome.pages = count;
        for (std::int32_t page = 1; page <= count; ++page) {
            // The stop flag is looked at before the clock, so when both apply the document ends as
            // stopped.
            if (stopRequested()) {
                outcome.fail(FailureReason::of(FailureKind::Stopped));
                break;
            }
            if (outOfTime()) {
                outcome.fail(FailureReason::of(FailureKind::TimedOut, {}, {},
                                               static_cast<int>(m_documentTimeout.count())));
                break;
            }
            // Asked before any call is made for the page. With five pages and a filter that
            // accepts one, outcome.pages is still 5 while at most one picture is counted.
            if (m_pageFilter && !m_pageFilter(page))
                continue;
            PageJob job = fetchPage(page, window, pages, size, outputPrefix, outputSuffix);
            job.pageCount = count;
            if (m_pageSink) {
                // The job is given away and outcome.pictures is left alone, as nothing has been
                // drawn yet.
                m_pageSink(std::move(job));
            } else {
                // A failed export is recorded but does not end the loop. Whether the picture
                // counts is decided by pictureWritten, not by isFailure, so the two tests stay
                // apart.
                const FailureReason failed = exportPage(job, m_notifier);
                if (failed.isFailure())
                    outcome.fail(failed);
                if (pictureWritten(failed)) {
                    ++outcome.pictures;
                    if (m_pageObserver)
                        m_pageObserver(page, count);
                }
            }
        }
    } catch (const AutomationError& error) {
        // A failed Word call ends this document where it stands; the pictures of the pages
        // before it stay, and Word is still quit below.
        outcome.fail(failureFromAutomationError(error, opening));
    } catch (const NoPasswordOpens&) {
        // Reached only after at least one password was refused; if none was tried, the document
        // arrives above as password-protected.
        outcome.fail(FailureReason::of(FailureKind::WrongPassword));
    } catch (...) {
        // Whatever else went wrong says what it was, in its own words.
        outcome.fail(failureOfCurrentException());
    }
    // Left alone, these locals would live until the function returns, past Quit and
    // CoUninitialize.
    pages.Release();
    pane.Release();
    window.Release();
    pageSetup.Release();
    // Closing gets its calls' own time, whatever the document used.
    deadline.reset();
    CloseAndQuit();
    return outcome;
}

// Fetches the window itself, because ConvertDocument calls this before it has one. An error here
// ends the document, so no pictures are made without the marks asked for.
void CWordSession::showMarkup() {
    const DispatchPtr activeWindow =
        getObject(m_app, id::ApplicationActiveWindow, DISPATCH_PROPERTYGET);
    const DispatchPtr view = getObject(activeWindow, id::WindowView, DISPATCH_PROPERTYGET);
    invokeMember(view, id::ViewShowInsertionsAndDeletions, DISPATCH_PROPERTYPUT, VT_EMPTY,
                 {Variant::fromBool(true)});
}

// Opens without a password first, then with each stored one in order, then with the user's answer,
// and returns the first document that opens. Two stored passwords and an answer, all wrong, make
// four Opens. An error that is not about the password leaves at once, so a damaged file is not
// tried again and again.
DispatchPtr CWordSession::openDocument(std::vector<Variant>& openArguments,
                                       const QString& documentPath, DocumentOutcome& outcome) {
    // Each try is an Open of its own: only its PasswordDocument differs.
    const auto open = [&](const QString* password) -> DispatchPtr {
        openArguments[id::DocumentsOpenPasswordDocument] =
            password ? Variant::fromBstr(*password) : Variant::missing();
        try {
            return getObject(m_documents, id::DocumentsOpen, DISPATCH_METHOD,
                             byReference(openArguments));
        } catch (const AutomationError& error) {
            // The last failure that is about the password is the document's own: it is
            // password-protected, as the first Open said.
            if (!password || !wantsPassword(error))
                throw;
            // An empty pointer tells the caller that this password was refused and the next may be
            // tried.
            return {};
        }
    };
    try {
        return open(nullptr);
    } catch (const AutomationError& error) {
        // Once a stop is requested, the password error goes on as it is: no stored password is
        // tried and the user is not asked.
        if (!wantsPassword(error) || stopRequested())
            throw;
    }
    bool tried = false;
    // A password that another session adds after this point is not tried from the list on this
    // document.
    const QStringList passwords = m_passwords ? m_passwords->all() : QStringList();
    for (const QString& password : passwords) {
        if (stopRequested())
            break;
        tried = true;
        if (DispatchPtr document = open(&password)) {
            outcome.openedWithPassword = true;
            return document;
        }
    }
    if (!stopRequested()) {
        if (const std::optional<IConversionNotifier::PasswordAnswer> answer =
                m_notifier.askPassword(documentPath)) {
            // Stored before it is tried, so later documents get it even if it does not open this
            // one.
            if (answer->forAllDocuments && m_passwords)
                m_passwords->add(answer->password);
            tried = true;
            if (DispatchPtr document = open(&answer->password)) {
                outcome.openedWithPassword = true;
                return document;
            }
        }
    }
    // With no stored passwords and no answer nothing was refused, so the error below says
    // password-protected rather than wrong password.
    if (tried)
        throw NoPasswordOpens{};
    throw AutomationError(DISP_E_EXCEPTION, QString(), word_error::PasswordProtected);
}

// Moves the window's selection to the page, then takes the page by the same number from the
// collection and reads its bits. It draws nothing and leaves pageCount for the caller to fill in.
PageJob CWordSession::fetchPage(std::int32_t pageNumber, const DispatchPtr& window,
                                const DispatchPtr& pages, QSize size, const QString& outputPrefix,
                                const QString& outputSuffix) {
    const DispatchPtr selection = getObject(window, id::WindowSelection, DISPATCH_PROPERTYGET);
    {
        // The positions are Word's What, Which, Count and Name: for page 7 the third holds 7. The
        // vector must live until the call returns, since the call gets pointers into it.
        std::vector<Variant> goToArguments{Variant::fromI4(id::wdGoToPage), Variant::missing(),
                                           Variant::fromI4(pageNumber), Variant::missing()};
        // The range GoTo returns is of no use: it goes at once.
        invokeMember(selection, id::SelectionGoTo, DISPATCH_METHOD, VT_DISPATCH,
                     byReference(goToArguments));
    }
    const DispatchPtr page =
        getObject(pages, id::PagesItem, DISPATCH_METHOD, {Variant::fromI4(pageNumber)});
    const Variant bits =
        invokeMember(page, id::PageEnhMetaFileBits, DISPATCH_PROPERTYGET, VT_VARIANT);

    PageJob job;
    job.pageNumber = pageNumber;
    // Anything but a byte array draws nothing: the page is saved white.
    job.pdfBytes = bits.vt() == (VT_ARRAY | VT_UI1) ? bits.bytes() : QByteArray();
    job.size = size;
    job.fileName = pictureFileName(outputPrefix, pageNumber, outputSuffix);
    // The session's settings travel in the job, so whoever receives it from the sink can draw the
    // page without asking the session.
    job.quality = m_quality;
    job.scale = m_scale;
    job.encoding = m_encoding;
    job.folder = m_outputFolder;
    return job;
}
