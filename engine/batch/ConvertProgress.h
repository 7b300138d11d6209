#pragma once

#include "FailureReason.h"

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
    ConvertProgressEvent(std::intptr_t wParam, std::intptr_t lParam, FailureReason reason = {})
        : QEvent(WM_CONVERT_PROGRESS), m_wParam(wParam), m_lParam(lParam),
          m_reason(std::move(reason)) {}
    std::intptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }
    // Why the document failed, with kDocumentFailed.
    const FailureReason& reason() const { return m_reason; }

private:
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
    FailureReason m_reason;
};
