#pragma once

#include "ConversionNotifier.h"
#include "automation/Dispatch.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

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

    // True when Word runs and is held in m_app. On failure the user is told once.
    bool StartWord();

    // Converts one document; pictures are named outputPrefix + page number + outputSuffix.
    // True when every page of the document was written; failures never leave this call.
    bool ConvertDocument(const QString& documentPath, const QString& outputPrefix,
                         const QString& outputSuffix, std::int32_t sizeChoice);

    // Closes the document, quits Word, empties every member and balances the initialisation
    // of StartWord. Safe to call any number of times; when nothing is held it makes no call.
    void CloseAndQuit();

    // Told after each page of a document, written or not: the page number and the page count.
    void setPageObserver(std::function<void(std::int32_t page, std::int32_t count)> observer) {
        m_pageObserver = std::move(observer);
    }

    bool holdsNothing() const { return !m_app && !m_documents && !m_document && !m_selection; }

private:
    bool stopRequested() const;
    bool exportPage(std::int32_t pageNumber, const automation::DispatchPtr& window,
                    const automation::DispatchPtr& pages, QSize size, const QString& outputPrefix,
                    const QString& outputSuffix);

    automation::DispatchPtr m_app;
    automation::DispatchPtr m_documents;
    automation::DispatchPtr m_document;
    automation::DispatchPtr m_selection;

    IConversionNotifier& m_notifier;
    const std::atomic<bool>* m_stopRequested;
    std::function<void(std::int32_t, std::int32_t)> m_pageObserver;
    int m_comInitializations = 0;
};
