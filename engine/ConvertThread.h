#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>

class IConversionNotifier;

// What the worker needs besides the conversion request.
struct ConvertThreadContext {
    QObject* mainWindow = nullptr;                    // receives the WM_CONVERT_PROGRESS notices
    IConversionNotifier* notifier = nullptr;          // shows the engine's messages to the user
    const std::atomic<bool>* stopRequested = nullptr; // ends the batch after the current picture
    std::function<void()> batchEnded; // releases what the batch kept warm, e.g. servers
};

// The worker of a batch: converts every document of g_jobFiles in order, posting a notice with
// the row and its outcome after each, then the end notice. Always returns 0; nothing thrown
// while converting a document leaves it, so the end notice always comes.
std::uint32_t ConvertThreadProc(ConvertThreadContext* parameter);
