#pragma once

#include "common/Result.h"
#include "office/protocol/WireProtocol.h"

#include <QString>

#include <map>
#include <memory>

namespace lok {
class Document;
}

// Word's objects, as far as the program asks for them, over LibreOffice. Every object the
// program holds is an id here; a document's objects die with the document, an application's
// with its Quit or its last released object.
namespace office::server {

class OfficeKit;
class PdfPages;

class WordObjectModel {
public:
    WordObjectModel(OfficeKit& kit, QString workDir);
    ~WordObjectModel();

    wire::Reply createApplication();
    wire::Reply invoke(const wire::Request& request);
    void release(std::int32_t objectId);
    // Whether a document opened here has left something behind that would change how the next
    // one is drawn (fonts it carried): the server must then take no other document.
    bool takesNoOtherDocument() const { return m_keepsDocumentsFonts; }

private:
    enum class Kind {
        Application,
        Documents,
        Document,
        Selection,
        PageSetup,
        Window,
        View,
        Pane,
        Pages,
        Page,
        Range
    };
    struct Object {
        Kind kind;
        std::int32_t applicationId;
        // The document an object belongs to; 0 for the application and its collection.
        int documentGeneration;
        int page;
    };
    struct OpenDocument;
    struct Application {
        bool quit = false;
        int liveObjects = 0;
        std::unique_ptr<OpenDocument> document;
    };

    wire::Reply invokeOn(const Object& object, Application& application,
                         const wire::Request& request);
    wire::Reply open(std::int32_t applicationId, Application& application,
                     const wire::Request& request);
    wire::Reply goTo(const Object& object, const wire::Request& request);
    wire::Reply showChanges(OpenDocument& document, const wire::Request& request);
    wire::Reply pageBits(const Object& object, Application& application);
    wire::Reply pageItem(const Object& object, Application& application,
                         const wire::Request& request);
    // The exported pages, made on first use, or Damaged with why they cannot be had.
    Result<PdfPages*> pages(OpenDocument& document);
    void closeDocument(Application& application);
    wire::Reply newObject(Kind kind, std::int32_t applicationId, int documentGeneration,
                          int page = 0);

    OfficeKit& m_kit;
    QString m_workDir;
    std::map<std::int32_t, Object> m_objects;
    std::map<std::int32_t, Application> m_applications;
    std::int32_t m_nextObjectId = 1;
    int m_nextDocumentGeneration = 1;
    bool m_keepsDocumentsFonts = false;
};

} // namespace office::server
