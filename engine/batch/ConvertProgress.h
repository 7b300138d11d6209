#pragma once

#include "common/FailureReason.h"

#include <QEvent>

#include <cstdint>

// The notice the worker posts to the main window after each document and at the end of a batch.
inline constexpr QEvent::Type WM_CONVERT_PROGRESS = static_cast<QEvent::Type>(0x040C);

// wParam: the row of the document just processed, or kBatchEnded. lParam: its outcome.
inline constexpr std::intptr_t kBatchEnded = -1;
inline constexpr std::intptr_t kDocumentConverted = 0;
inline constexpr std::intptr_t kDocumentFailed = 1;

class ConvertProgressEvent : public QEvent {
public:
    ConvertProgressEvent(std::intptr_t wParam, std::intptr_t lParam, FailureReason reason = {},
                         std::int32_t pages = 0, QString folder = {})
        : QEvent(WM_CONVERT_PROGRESS), m_wParam(wParam), m_lParam(lParam),
          m_reason(std::move(reason)), m_pages(pages), m_folder(std::move(folder)) {}
    std::intptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }
    // Why the document failed, with kDocumentFailed.
    const FailureReason& reason() const { return m_reason; }
    // The document's page count, once it was known (0 when it never was).
    std::int32_t pages() const { return m_pages; }
    // The folder that holds (or would have held) the document's pictures.
    const QString& folder() const { return m_folder; }

private:
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
    FailureReason m_reason;
    std::int32_t m_pages;
    QString m_folder;
};

// Posted after each picture written, as it is written, so that the window can count pages
// while a long document is still in the office.
inline constexpr QEvent::Type WM_PAGE_WRITTEN = static_cast<QEvent::Type>(0x040D);

class PageWrittenEvent : public QEvent {
public:
    PageWrittenEvent(int row, std::int32_t page, std::int32_t count)
        : QEvent(WM_PAGE_WRITTEN), m_row(row), m_page(page), m_count(count) {}
    int row() const { return m_row; }
    std::int32_t page() const { return m_page; }
    std::int32_t count() const { return m_count; }

private:
    int m_row;
    std::int32_t m_page;
    std::int32_t m_count;
};
