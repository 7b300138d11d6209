#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class IConversionNotifier;

// What the worker needs besides the conversion request.
struct ConvertThreadContext {
    QObject* mainWindow = nullptr;                    // receives the WM_CONVERT_PROGRESS notices
    IConversionNotifier* notifier = nullptr;          // shows the engine's messages to the user
    const std::atomic<bool>* stopRequested = nullptr; // ends the batch after the current picture
    // Runs once when every document is done, before the end notice.
    std::function<void()> batchEnded;
    int officeJobs = 1;     // documents in the office at once
    int drawingThreads = 1; // pages drawn while the office works on the next ones
    // Which Tessaly and which LibreOffice draw the pictures, for the folders' completion records.
    QString tessalyVersion;
    QString libreOfficeVersion;
};

// The worker of a batch: converts every document of g_jobFiles, posting a notice with the row
// and its outcome after each, in row order, then the end notice. Always returns 0; nothing
// thrown while converting a document leaves it, so the end notice always comes.
std::uint32_t ConvertThreadProc(ConvertThreadContext* parameter);
