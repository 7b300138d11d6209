#include "office/server/WordObjectModel.h"

#include "office/server/DocumentNameFields.h"
#include "office/server/FixedPitchFonts.h"
#include "office/server/FontReplacements.h"
#include "office/server/OfficeKit.h"
#include "office/server/PasswordProtection.h"
#include "office/server/PdfPages.h"
#include "office/server/PrivateCopy.h"
#include "office/server/PrivateProfile.h"
#include "office/server/TrackedChanges.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>

#include "common/WordDispIds.h"
#include "common/WordErrors.h"

#include <QDir>

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <utility>

namespace office::server {

using namespace automation;
namespace id = word_dispid;

namespace {

const QString source = QStringLiteral("Tessaly Office");

wire::Reply failure(HRESULT hr) {
    wire::Reply reply;
    reply.hr = hr;
    return reply;
}

// `scode` says what went wrong when the program can act on it (WordErrors.h); a call that
// breaks Word's rules has none.
wire::Reply exception(const QString& description, HRESULT scode = S_OK) {
    // hr only tells the caller that an exception description follows; the actual reason travels in
    // scode, which stays S_OK when there is no code the program could act on.
    wire::Reply reply;
    reply.hr = DISP_E_EXCEPTION;
    reply.source = source;
    reply.description = description;
    reply.scode = scode;
    return reply;
}

// How a document that could not be opened is answered: the code the program acts on, and the
// automation layer's description (the system's or LibreOffice's words, where they were given).
std::pair<HRESULT, QString> answerOfOpenFailure(const FailureReason& reason) {
    switch (reason.kind) {
    case FailureKind::PasswordProtected:
        return {word_error::PasswordProtected, reason.detail};
    case FailureKind::Damaged:
        return {word_error::Damaged, reason.detail};
    case FailureKind::FileMissing:
        return {word_error::FileMissing, QStringLiteral("the document does not exist")};
    case FailureKind::FileEmpty:
        return {word_error::FileEmpty, QStringLiteral("the file is empty")};
    case FailureKind::TooLarge:
        return {word_error::TooLarge, QStringLiteral("the document is too large")};
    case FailureKind::NotWordDocument:
        return {word_error::NotWordDocument, QString()};
    case FailureKind::CannotReadFile:
        return {word_error::CannotOpen, reason.detail};
    default:
        return {E_FAIL, QStringLiteral("the private copy of the document cannot be written: %1")
                            .arg(reason.detail)};
    }
}

// A refusal the server knows the reason of, as a value, which the program says in its own words;
// `description` is the automation layer's text, empty when the value says it all.
wire::Reply refusal(FailureReason why, HRESULT scode, const QString& description = {}) {
    wire::Reply reply = exception(description, scode);
    reply.failure = std::move(why);
    return reply;
}

// LibreOffice could not lay the document out: its own words are the description and the
// reason's detail.
wire::Reply damaged(const FailureReason& why) {
    return refusal(why, word_error::Damaged, why.detail);
}

wire::Reply value(Variant result) {
    wire::Reply reply;
    // hr keeps the default of a fresh Reply, so this relies on that default meaning success, as
    // newObject does.
    reply.value = std::move(result);
    return reply;
}

// Argument `index` counted first to last, as Word's documentation lists them, followed through
// a by-reference argument.
const Variant& argument(const wire::Request& request, size_t index) {
    // Automation passes arguments last to first: with three of them, index 0 reads args[2]. An
    // index at or past the size would wrap the unsigned subtraction, so callers check the count
    // first or go through isPresent.
    return request.args[request.args.size() - 1 - index].deref();
}

bool isPresent(const wire::Request& request, size_t index) {
    // An optional argument can be absent in two ways: the list is too short to reach it, or a
    // placeholder stands in its position. The size test must come first, because argument does not
    // check its index.
    return index < request.args.size() && !argument(request, index).isMissing();
}

bool isGet(const wire::Request& request) {
    // The kind is tested as a bit, not for equality, because a caller may set the method and the
    // property-get flags together; such a call passes both this test and isMethod.
    return request.invokeKind & DISPATCH_PROPERTYGET;
}
bool isMethod(const wire::Request& request) {
    return request.invokeKind & DISPATCH_METHOD;
}

// A property get without arguments, as every object property of the table is.
bool isPlainGet(const wire::Request& request) {
    return isGet(request) && request.args.empty();
}

// Optional arguments that Word reads as numbers or flags must be such when they are given.
bool numericOrMissing(const wire::Request& request, size_t index) {
    return !isPresent(request, index) || argument(request, index).toI4().has_value();
}

} // namespace

struct WordObjectModel::OpenDocument {
    int generation = 0;
    QString folder;
    QString copyPath; // the private copy LibreOffice loaded
    std::unique_ptr<lok::Document> document;
    std::unique_ptr<PdfPages> pages;
};

WordObjectModel::WordObjectModel(OfficeKit& kit, QString workDir)
    : m_kit(kit), m_workDir(std::move(workDir)) {}

// Defined here and not in the header because destroying an Application destroys its OpenDocument,
// which is a complete type only in this file.
WordObjectModel::~WordObjectModel() = default;

// Gives out a fresh id on each call, even for the same Word object: asking twice for Selection
// yields two ids, and each needs its own release. The application must already be in
// m_applications, as the count kept here decides when it ends.
wire::Reply WordObjectModel::newObject(Kind kind, std::int32_t applicationId,
                                       int documentGeneration, int page) {
    const std::int32_t id = m_nextObjectId++;
    m_objects.emplace(id, Object{kind, applicationId, documentGeneration, page});
    ++m_applications[applicationId].liveObjects;
    wire::Reply reply;
    reply.objectId = id;
    return reply;
}

wire::Reply WordObjectModel::createApplication() {
    // Only looked at, not taken: newObject takes this same number next, so an application's id
    // equals the id of its own object. The first application is 1 in both maps, and the next
    // object created gets 2.
    const std::int32_t applicationId = m_nextObjectId;
    m_applications.emplace(applicationId, Application{});
    return newObject(Kind::Application, applicationId, 0);
}

// Forgets one id; an unknown id is ignored. The application lives as long as any of its objects,
// not just the Application object: with ids 1 (Application), 2 (Documents) and 3 (Document),
// releasing 1 and 2 leaves the document open until 3 goes.
void WordObjectModel::release(std::int32_t objectId) {
    const auto object = m_objects.find(objectId);
    if (object == m_objects.end())
        return;
    const std::int32_t applicationId = object->second.applicationId;
    m_objects.erase(object);
    Application& application = m_applications[applicationId];
    // The last reference gone: an application that was never told to quit ends as Word does.
    if (--application.liveObjects <= 0) {
        closeDocument(application);
        m_applications.erase(applicationId);
    }
}

// Does nothing when no document is open, so a Quit followed by the last release is fine. Ids of
// the closed document stay in the table until they are released, but invoke then refuses them.
void WordObjectModel::closeDocument(Application& application) {
    if (!application.document)
        return;
    std::unique_ptr<OpenDocument> document = std::move(application.document);
    // The exported pages and the LibreOffice document are let go before the folder that holds
    // their files is deleted.
    document->pages.reset();
    document->document.reset();
    QDir(document->folder).removeRecursively();
}

wire::Reply WordObjectModel::invoke(const wire::Request& request) {
    const auto found = m_objects.find(request.objectId);
    if (found == m_objects.end())
        return failure(RPC_E_DISCONNECTED);
    const Object object = found->second;
    // The entry exists for any id found above, since an application is erased only with its last
    // object. References into a std::map also survive insertions, so this one stays valid while
    // newObject adds entries.
    Application& application = m_applications[object.applicationId];
    if (application.quit)
        return failure(RPC_E_DISCONNECTED);
    // A document reopened in the same application gets a new generation, so a Selection from
    // document 1 does not silently act on document 2. Passing this check also guarantees an open
    // document, which is why the branches for document-bound kinds dereference
    // application.document without testing it.
    if (object.documentGeneration != 0 &&
        (!application.document || application.document->generation != object.documentGeneration))
        return exception(QStringLiteral("The object has been deleted."));
    return invokeOn(object, application, request);
}

wire::Reply WordObjectModel::invokeOn(const Object& object, Application& application,
                                      const wire::Request& request) {
    const DISPID member = request.dispId;
    const int generation = object.documentGeneration;
    const auto noDocument = [] {
        return exception(
            QStringLiteral("This command is not available because no document is open."));
    };
    switch (object.kind) {
    case Kind::Application:
        if (member == id::ApplicationDocuments && isPlainGet(request))
            return newObject(Kind::Documents, object.applicationId, 0);
        if ((member == id::ApplicationSelection || member == id::ApplicationActiveWindow) &&
            isPlainGet(request)) {
            if (!application.document)
                return noDocument();
            return newObject(member == id::ApplicationActiveWindow ? Kind::Window : Kind::Selection,
                             object.applicationId, application.document->generation);
        }
        if (member == id::ApplicationQuit && isMethod(request)) {
            if (request.args.size() > 3)
                return failure(DISP_E_BADPARAMCOUNT);
            closeDocument(application);
            application.quit = true;
            return value({});
        }
        break;
    case Kind::Documents:
        if (member == id::DocumentsOpen && isMethod(request))
            return open(object.applicationId, application, request);
        break;
    case Kind::Document:
        if (member == id::DocumentClose && isMethod(request)) {
            if (request.args.size() > 3)
                return failure(DISP_E_BADPARAMCOUNT);
            closeDocument(application);
            return value({});
        }
        break;
    case Kind::Selection:
        if (member == id::SelectionPageSetup && isPlainGet(request))
            return newObject(Kind::PageSetup, object.applicationId, generation);
        if (member == id::SelectionGoTo && isMethod(request))
            return goTo(object, request);
        break;
    case Kind::PageSetup:
        if (member == id::PageSetupOrientation && isPlainGet(request)) {
            const Result<PdfPages*> pdf = pages(*application.document);
            if (!pdf)
                return damaged(pdf.error());
            return value(Variant::fromI4((*pdf)->firstPageIsLandscape() ? 1 : 0));
        }
        break;
    case Kind::Window:
        if (member == id::WindowActivePane && isPlainGet(request))
            return newObject(Kind::Pane, object.applicationId, generation);
        if (member == id::WindowSelection && isPlainGet(request))
            return newObject(Kind::Selection, object.applicationId, generation);
        if (member == id::WindowView && isPlainGet(request))
            return newObject(Kind::View, object.applicationId, generation);
        break;
    case Kind::View:
        if (member == id::ViewShowInsertionsAndDeletions &&
            (request.invokeKind & DISPATCH_PROPERTYPUT))
            return showChanges(*application.document, request);
        break;
    case Kind::Pane:
        if (member == id::PanePages && isPlainGet(request))
            return newObject(Kind::Pages, object.applicationId, generation);
        break;
    case Kind::Pages:
        if (member == id::PagesCount && isPlainGet(request)) {
            const Result<PdfPages*> pdf = pages(*application.document);
            if (!pdf)
                return damaged(pdf.error());
            return value(Variant::fromI4((*pdf)->count()));
        }
        if (member == id::PagesItem && (isMethod(request) || isGet(request)))
            return pageItem(object, application, request);
        break;
    case Kind::Page:
        if (member == id::PageEnhMetaFileBits && isPlainGet(request))
            return pageBits(object, application);
        break;
    case Kind::Range:
        break;
    }
    return failure(DISP_E_MEMBERNOTFOUND);
}

wire::Reply WordObjectModel::open(std::int32_t applicationId, Application& application,
                                  const wire::Request& request) {
    if (request.args.empty() || request.args.size() > id::DocumentsOpenArgumentCount)
        return failure(DISP_E_BADPARAMCOUNT);
    if (argument(request, 0).vt() != VT_BSTR)
        return failure(DISP_E_TYPEMISMATCH);
    // ConfirmConversions, ReadOnly, AddToRecentFiles: flags when given. The document is always
    // opened read-only whatever they say.
    for (size_t flag = 1; flag <= 3; ++flag)
        if (!numericOrMissing(request, flag))
            return failure(DISP_E_TYPEMISMATCH);
    // PasswordDocument: the password that opens a protected document, when given.
    if (isPresent(request, id::DocumentsOpenPasswordDocument) &&
        argument(request, id::DocumentsOpenPasswordDocument).vt() != VT_BSTR)
        return failure(DISP_E_TYPEMISMATCH);
    const QString password = isPresent(request, id::DocumentsOpenPasswordDocument)
                                 ? argument(request, id::DocumentsOpenPasswordDocument).bstr()
                                 : QString();
    if (application.document)
        return exception(QStringLiteral("This application already has a document open."));

    auto document = std::make_unique<OpenDocument>();
    document->generation = m_nextDocumentGeneration++;
    document->folder = m_workDir + QStringLiteral("/document-%1").arg(document->generation);
    if (mkdir(QFile::encodeName(document->folder).constData(), 0700) != 0)
        return refusal(
            FailureReason::because(FailureKind::Other, FailureCause::NoDocumentFolder, errno),
            S_OK);
    // The name gives the copy its name and the fields that name the document their text: the
    // document itself is the open file that came with the request.
    const QString userPath = argument(request, 0).bstr();
    const Result<QString> copy = makePrivateCopy(request.attachedFile, userPath, document->folder);
    // Why the document cannot be opened, as a value.
    FailureReason why = copy ? FailureReason() : copy.error();
    const QString copyPath = copy.value_or(QString());
    if (copy) {
        // A monospace font the machine lacks keeps its widths, in Liberation Mono, when the
        // document says it is one.
        if (const Result<> replaced = replaceFonts(m_kit.installPath(), fixedPitchFonts(copyPath),
                                                   QStringLiteral("Liberation Mono"));
            !replaced && qEnvironmentVariableIsSet("TESSALY_OFFICE_DEBUG"))
            std::fprintf(stderr, "tessaly-office: %s\n", qPrintable(replaced.error().detail));
        Result<std::unique_ptr<lok::Document>> loaded = m_kit.load(copyPath, password);
        if (loaded)
            document->document = std::move(*loaded);
        else
            why = std::move(loaded.error());
        if (!document->document && why.kind == FailureKind::Damaged && wantsPassword(copyPath))
            why.kind = FailureKind::PasswordProtected;
        m_keepsDocumentsFonts =
            m_keepsDocumentsFonts || holdsDocumentsFonts(privateProfileFolder(m_workDir));
    }
    // A LibreOffice whose objects cannot be reached still draws the document: only a field
    // that names it would show the private copy's name, which is no reason to lose its pages.
    if (document->document) {
        if (const Result<> fixed =
                showUserPathInNameFields(m_kit.installPath(), copyPath, userPath);
            !fixed && qEnvironmentVariableIsSet("TESSALY_OFFICE_DEBUG"))
            std::fprintf(stderr, "tessaly-office: %s\n", qPrintable(fixed.error().detail));
    }
    if (!document->document) {
        QDir(document->folder).removeRecursively();
        const auto [code, description] = answerOfOpenFailure(why);
        return refusal(std::move(why), code, description);
    }
    document->copyPath = copyPath;
    const int generation = document->generation;
    application.document = std::move(document);
    return newObject(Kind::Document, applicationId, generation);
}

Result<PdfPages*> WordObjectModel::pages(OpenDocument& document) {
    if (document.pages)
        return document.pages.get();
    const QString pdfPath = document.folder + QStringLiteral("/pages.pdf");
    if (Result<> exported = m_kit.exportPdf(*document.document, pdfPath); !exported)
        return Failed(std::move(exported.error()));
    Result<std::unique_ptr<PdfPages>> opened = PdfPages::open(pdfPath);
    if (!opened)
        return Failed(std::move(opened.error()));
    if ((*opened)->count() < 1)
        return Failed(FailureReason::of(FailureKind::Damaged, {},
                                        QStringLiteral("the document has no pages")));
    document.pages = std::move(*opened);
    return document.pages.get();
}

wire::Reply WordObjectModel::showChanges(OpenDocument& document, const wire::Request& request) {
    if (request.args.size() != 1)
        return failure(DISP_E_BADPARAMCOUNT);
    const Variant& shown = argument(request, 0);
    if (shown.vt() != VT_BOOL)
        return failure(DISP_E_TYPEMISMATCH);
    if (const Result<> changed =
            showTrackedChanges(m_kit.installPath(), document.copyPath, shown.boolValue());
        !changed)
        return exception(changed.error().detail);
    // Pages exported before the view changed show what it showed then: they are made again.
    document.pages.reset();
    return value({});
}

wire::Reply WordObjectModel::goTo(const Object& object, const wire::Request& request) {
    if (request.args.size() > 4)
        return failure(DISP_E_BADPARAMCOUNT);
    for (size_t numeric = 0; numeric <= 2; ++numeric)
        if (!numericOrMissing(request, numeric))
            return failure(DISP_E_TYPEMISMATCH);
    if (isPresent(request, 3) && argument(request, 3).vt() != VT_BSTR)
        return failure(DISP_E_TYPEMISMATCH);
    // The dereference is sound because the loop above has already refused a first argument that is
    // present but not numeric. Leaving it out is refused here too.
    if (!isPresent(request, 0) || *argument(request, 0).toI4() != id::wdGoToPage)
        return exception(QStringLiteral("Only pages can be gone to."));
    // Pages are served whole from the exported PDF, so moving the insertion point changes
    // nothing; the range Word would return is all the caller gets.
    return newObject(Kind::Range, object.applicationId, object.documentGeneration);
}

wire::Reply WordObjectModel::pageItem(const Object& object, Application& application,
                                      const wire::Request& request) {
    if (request.args.size() != 1)
        return failure(DISP_E_BADPARAMCOUNT);
    const std::optional<std::int32_t> index = argument(request, 0).toI4();
    if (!index)
        return failure(DISP_E_TYPEMISMATCH);
    const Result<PdfPages*> pdf = pages(*application.document);
    if (!pdf)
        return damaged(pdf.error());
    if (*index < 1 || *index > (*pdf)->count())
        return exception(QStringLiteral("The requested member of the collection does not exist."));
    return newObject(Kind::Page, object.applicationId, object.documentGeneration, *index);
}

wire::Reply WordObjectModel::pageBits(const Object& object, Application& application) {
    const Result<PdfPages*> pdf = pages(*application.document);
    if (!pdf)
        return damaged(pdf.error());
    const Result<QByteArray> bytes = (*pdf)->singlePage(object.page);
    if (!bytes)
        return damaged(bytes.error());
    return value(Variant::fromBytes(*bytes));
}

} // namespace office::server
