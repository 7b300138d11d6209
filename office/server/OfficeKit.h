#pragma once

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
    // Null, with `error` set, when the kit cannot be loaded from `installPath`.
    static std::unique_ptr<OfficeKit> start(const QString& installPath, const QString& profileUrl,
                                            QString& error);
    ~OfficeKit();

    // Loads a text document without running its macros; a document that wants a password
    // fails instead of waiting for one. Null, with `error` set, on failure.
    std::unique_ptr<lok::Document> load(const QString& path, QString& error);
    // Writes the whole document as a PDF once; its pages are then served from that file.
    bool exportPdf(lok::Document& document, const QString& pdfPath, QString& error);

private:
    explicit OfficeKit(lok::Office* office);
    static void onCallback(int type, const char* payload, void* data);

    lok::Office* m_office;
};

} // namespace office::server
