#include "office/server/OfficeKit.h"

#include "common/WordErrors.h"

// The password callbacks and document types are part of the kit's unstable interface.
#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.hxx>

#include <QUrl>

#include <csignal>
#include <utility>

namespace office::server {

namespace {

QByteArray fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path).toEncoded();
}

QString lastError(lok::Office& office, const char* fallback) {
    char* text = office.getError();
    QString message = text && *text ? QString::fromUtf8(text) : QString::fromLatin1(fallback);
    if (text)
        office.freeError(text);
    return message;
}

} // namespace

OfficeKit::OfficeKit(lok::Office* office, QString installPath)
    : m_office(office), m_installPath(std::move(installPath)) {}

// The kit is never destroyed: the process ends right after its last document, and tearing
// LibreOffice down costs more time than it saves.
OfficeKit::~OfficeKit() = default;

Result<std::unique_ptr<OfficeKit>> OfficeKit::start(const QString& installPath,
                                                    const QString& profileUrl) {
    const QByteArray install = installPath.toLocal8Bit();
    const QByteArray profile = profileUrl.toUtf8();
    lok::Office* office = lok::lok_cpp_init(install.constData(), profile.constData());
    if (office == nullptr) {
        FailureReason reason = FailureReason::because(FailureKind::CannotStartServer,
                                                      FailureCause::OfficeKitNotStarted);
        reason.causePath = installPath;
        return Failed(std::move(reason));
    }
    // LibreOffice catches crashes and exits with a status of its own; the program wants to know
    // which signal ended the server, so a crash ends it as the kernel says.
    for (const int fatal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        std::signal(fatal, SIG_DFL);
    std::unique_ptr<OfficeKit> kit(new OfficeKit(office, installPath));
    office->setOptionalFeatures(LOK_FEATURE_DOCUMENT_PASSWORD |
                                LOK_FEATURE_DOCUMENT_PASSWORD_TO_MODIFY);
    office->registerCallback(&OfficeKit::onCallback, kit.get());
    return kit;
}

void OfficeKit::onCallback(int type, const char* payload, void* data) {
    // Nobody is there to type a password: answering with none makes the load fail at once
    // instead of waiting for ever. A password to modify only is refused the same way, which
    // opens the document read-only.
    // The answer names the document being loaded, not the payload: for a Word 97 document the
    // payload is only the file's name, which the kit cannot find among the loads waiting for a
    // password, and it crashes. Loading in batch mode the kit does not ask at all; this stays
    // for a load that asks nevertheless.
    (void)payload;
    auto* kit = static_cast<OfficeKit*>(data);
    if (type == LOK_CALLBACK_DOCUMENT_PASSWORD)
        kit->m_passwordAsked = true;
    if ((type != LOK_CALLBACK_DOCUMENT_PASSWORD &&
         type != LOK_CALLBACK_DOCUMENT_PASSWORD_TO_MODIFY) ||
        kit->m_loadingUrl.isEmpty())
        return;
    // The password given opens the document or not: asked again, the answer is none.
    if (type == LOK_CALLBACK_DOCUMENT_PASSWORD && !kit->m_loadingPassword.isEmpty()) {
        kit->m_office->setDocumentPassword(kit->m_loadingUrl.constData(),
                                           kit->m_loadingPassword.constData());
        kit->forgetPassword();
        return;
    }
    kit->m_office->setDocumentPassword(kit->m_loadingUrl.constData(), nullptr);
}

void OfficeKit::forgetPassword() {
    // Not left in memory that is handed out again.
    m_loadingPassword.fill('\0');
    m_loadingPassword.clear();
}

Result<std::unique_ptr<lok::Document>> OfficeKit::load(const QString& path,
                                                       const QString& password) {
    // Batch keeps every dialog away; macro security "very high" on top of the kit's own
    // never-execute mode. In batch mode the kit asks for no password: a load with one lets it
    // ask, and the callback answers.
    m_passwordAsked = false;
    m_loadingUrl = fileUrl(path);
    m_loadingPassword = password.toUtf8();
    std::unique_ptr<lok::Document> document(m_office->documentLoad(
        m_loadingUrl.constData(),
        password.isEmpty() ? "Batch=true,MacroSecurityLevel=3" : "MacroSecurityLevel=3"));
    forgetPassword();
    m_loadingUrl.clear();
    if (!document)
        return Failed(FailureReason::of(
            m_passwordAsked ? FailureKind::PasswordProtected : FailureKind::Damaged, {},
            lastError(*m_office, "the document could not be opened")));
    if (document->getDocumentType() != LOK_DOCTYPE_TEXT)
        return Failed(
            FailureReason::because(FailureKind::NotWordDocument, FailureCause::NotTextDocument));
    return document;
}

Result<> OfficeKit::exportPdf(lok::Document& document, const QString& pdfPath) {
    // Comments are the writers' notes, not part of the page: Word prints none, and exported as
    // note icons they are drawn over the words they belong to.
    static const char* const pageOnly =
        R"({"ExportNotes":{"type":"boolean","value":"false"},)"
        R"("ExportNotesInMargin":{"type":"boolean","value":"false"}})";
    if (document.saveAs(fileUrl(pdfPath).constData(), "pdf", pageOnly))
        return {};
    return Failed(FailureReason::of(FailureKind::Damaged, {},
                                    lastError(*m_office, "the document could not be laid out")));
}

} // namespace office::server
