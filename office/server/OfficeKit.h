#pragma once

#include "common/Result.h"

#include "engine/automation/HResult.h"

#include <QString>

#include <memory>

namespace lok {
class Office;
class Document;
} // namespace lok

// LibreOffice, loaded into this process through LibreOfficeKit. One instance per process: the
// kit cannot be started twice.
namespace office::server {

class OfficeKit {
public:
    // The kit, or why it cannot be loaded from `installPath` (OfficeKitNotStarted).
    static Result<std::unique_ptr<OfficeKit>> start(const QString& installPath,
                                                    const QString& profileUrl);
    ~OfficeKit();

    // Loads a text document without running its macros; a document that wants a password gets
    // `password` once (none when it is empty) and fails instead of waiting for another. Fails
    // with PasswordProtected (also for a password that does not open it) or Damaged, with
    // LibreOffice's words as the detail, or NotWordDocument (NotTextDocument: LibreOffice opened
    // some other kind of document).
    Result<std::unique_ptr<lok::Document>> load(const QString& path, const QString& password);
    // LibreOffice's program folder, which the kit was loaded from.
    const QString& installPath() const { return m_installPath; }
    // Writes the whole document as a PDF once; its pages are then served from that file.
    // Damaged with LibreOffice's words when it cannot.
    Result<> exportPdf(lok::Document& document, const QString& pdfPath);

private:
    OfficeKit(lok::Office* office, QString installPath);
    static void onCallback(int type, const char* payload, void* data);
    void forgetPassword();

    lok::Office* m_office;
    QString m_installPath;
    // Set when LibreOffice asked for a password during the current load.
    bool m_passwordAsked = false;
    // The URL of the document being loaded, while it loads.
    QByteArray m_loadingUrl;
    // The password for the document being loaded, while it loads and until it has been given.
    QByteArray m_loadingPassword;
};

} // namespace office::server
