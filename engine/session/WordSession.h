#pragma once

#include "engine/automation/CallDeadline.h"
#include "engine/automation/Dispatch.h"
#include "engine/batch/ConversionNotifier.h"
#include "engine/batch/DocumentOutcome.h"
#include "engine/pictures/PageExport.h"
#include "engine/session/DocumentPasswords.h"
#include "engine/session/Markup.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The ProgID of Word's application object.
inline const QString kWordProgId = QStringLiteral("Word.Application");

// The engine's link to Word ("Word.Application"): it starts Word, opens one document read-only,
// walks its pages and writes one picture per page, then closes the document and quits Word.
// One object serves a whole batch on one thread; each document starts and quits its own Word.
class CWordSession {
public:
    // `stopRequested`, when given, is looked at before each page: once it is set, the document
    // ends after the picture being written, and so does the batch.
    explicit CWordSession(IConversionNotifier& notifier,
                          const std::atomic<bool>* stopRequested = nullptr);
    ~CWordSession();
    CWordSession(const CWordSession&) = delete;
    CWordSession& operator=(const CWordSession&) = delete;

    // True when Word runs and is held in m_app. On failure the user is told once, and
    // startFailure() says why, naming `documentPath`, the document Word was started for.
    bool StartWord(const QString& documentPath = {});
    const FailureReason& startFailure() const { return m_startFailure; }

    // Converts one document; pictures are named outputPrefix + page number + outputSuffix.
    // Failures never leave this call: the outcome says how far it got and why it stopped.
    DocumentOutcome ConvertDocument(const QString& documentPath, const QString& outputPrefix,
                                    const QString& outputSuffix, std::int32_t sizeChoice);

    // Closes the document, quits Word, empties every member and balances the initialisation
    // of StartWord. Safe to call any number of times; when nothing is held it makes no call.
    void CloseAndQuit();

    // Told after each page of a document whose picture is on disk: the page number and the page
    // count. Pages handed to the page sink are not drawn here, so they are not told.
    void setPageObserver(std::function<void(std::int32_t page, std::int32_t count)> observer) {
        m_pageObserver = std::move(observer);
    }
    // When set, each page's bits go here instead of being drawn and written at once; the
    // receiver writes the picture and accounts for it. The outcome of ConvertDocument then
    // only tells whether every page was handed over.
    void setPageSink(std::function<void(PageJob job)> sink) { m_pageSink = std::move(sink); }
    // Only the pages this accepts are fetched and written (all when unset).
    void setPageFilter(std::function<bool(std::int32_t page)> filter) {
        m_pageFilter = std::move(filter);
    }
    // The time one document may take, from its Open to its last page (0: no limit beyond each
    // call's own); a document that takes longer fails as timed out.
    void setDocumentTimeout(std::chrono::seconds limit) { m_documentTimeout = limit; }
    // Where the document's time is read between its calls: the steady clock, unless a test
    // gives a clock that it moves itself. A server's calls are still limited by the real time
    // left.
    void setClock(std::function<automation::CallClock::time_point()> now) {
        m_now = std::move(now);
    }
    // The passwords tried, in turn, on a document that wants one; when none opens it, the
    // notifier asks the user (IConversionNotifier::askPassword). Shared by a batch's sessions.
    void setPasswords(std::shared_ptr<DocumentPasswords> passwords) {
        m_passwords = std::move(passwords);
    }
    // What the pictures show beside the text; with anything but Markup::None the window's view
    // is set before the first page is asked for.
    void setMarkup(Markup markup) { m_markup = markup; }
    // The JPEG quality of the pictures, -1 for the encoder's default.
    void setQuality(int quality) { m_quality = quality; }
    // The scale of the pictures; the fixed canvas of ConvertDocument's size unless set.
    void setScale(PictureScale scale) { m_scale = scale; }
    // Lossless WebP, grey or black and white pictures.
    void setEncoding(EncoderChoices encoding) { m_encoding = encoding; }
    // The folder, held open, that the pictures of the next documents go into: names are then
    // looked up in it rather than through outputPrefix, which only names them in messages.
    void setOutputFolder(std::shared_ptr<const OpenFolder> folder) {
        m_outputFolder = std::move(folder);
    }

    bool holdsNothing() const { return !m_app && !m_documents && !m_document && !m_selection; }

private:
    bool stopRequested() const;
    void showMarkup();
    automation::DispatchPtr openDocument(std::vector<automation::Variant>& openArguments,
                                         const QString& documentPath, DocumentOutcome& outcome);
    PageJob fetchPage(std::int32_t pageNumber, const automation::DispatchPtr& window,
                      const automation::DispatchPtr& pages, QSize size, const QString& outputPrefix,
                      const QString& outputSuffix);

    automation::DispatchPtr m_app;
    automation::DispatchPtr m_documents;
    automation::DispatchPtr m_document;
    automation::DispatchPtr m_selection;

    IConversionNotifier& m_notifier;
    const std::atomic<bool>* m_stopRequested;
    std::function<void(std::int32_t, std::int32_t)> m_pageObserver;
    std::function<void(PageJob)> m_pageSink;
    std::function<bool(std::int32_t)> m_pageFilter;
    int m_quality = -1;
    PictureScale m_scale;
    EncoderChoices m_encoding;
    std::chrono::seconds m_documentTimeout{0};
    std::function<automation::CallClock::time_point()> m_now = &automation::CallClock::now;
    std::shared_ptr<const OpenFolder> m_outputFolder;
    std::shared_ptr<DocumentPasswords> m_passwords;
    Markup m_markup = Markup::None;
    int m_comInitializations = 0;
    FailureReason m_startFailure;
};
