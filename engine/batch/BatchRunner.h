#pragma once

#include "engine/batch/BatchObserver.h"
#include "engine/batch/DocumentOutcome.h"
#include "engine/pictures/EncoderChoices.h"
#include "engine/pictures/PageLayout.h"
#include "engine/pictures/PictureScale.h"
#include "engine/session/Markup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>

// One batch, as the window and the command line both ask for it.
struct BatchRequest {
    QStringList documents;
    // Per document, where below outputDir its folder goes (empty, or a relative path such as
    // "sub/dir"); when empty, every document's folder goes straight into outputDir.
    QStringList subfolders;
    QString outputDir;
    QString imageFormat = QStringLiteral("jpg"); // "jpg", "png" or "bmp"
    std::int32_t imageSize = 2;                  // 1 large, 2 medium, 3 small
    int quality = -1;                            // JPEG quality; -1 for the encoder's default
    // Each page at a size of its own instead of imageSize's canvas, unless the fixed canvas.
    PictureScale scale;
    // Lossless WebP; grey or black and white pictures.
    EncoderChoices encoding;
    // One picture per page, or long pictures or sheets of the pages.
    PageLayout layout;
    // Only the pages this accepts are converted (all when unset).
    std::function<bool(std::int32_t page)> pageFilter;
    // How pageFilter was asked for ("1-3,7"), for the completion record; empty for all pages.
    QString pagesAsked;
    // A document whose folder holds a completion record of this very conversion (the same
    // unchanged document, format, size, quality and pages) is not converted again but reported
    // as skipped.
    bool skipCompleted = false;
    // What draws the pictures, for the completion record (empty when the caller does not say).
    QString tessalyVersion;
    QString libreOfficeVersion;

    // What the pictures show beside the text (Markup.h).
    Markup markup = Markup::None;
    // Tried in turn on each document that wants a password (DocumentPasswords.h); never
    // written anywhere.
    QStringList passwords;
    // The time one document may take in the office, from its opening to its last page.
    int documentTimeoutSeconds = 180;
    // Documents in the office at the same time, each in a Word of its own.
    int officeJobs = 1;
    // Threads that draw and write pages while the office goes on with the next ones; 0 draws
    // each page on the office's own thread before the next is asked for.
    int drawingThreads = 1;
    // Hand the biggest files out first, so that small ones fill the end of the batch; otherwise
    // in list order.
    bool biggestFirst = false;
    // documentDone in list order, whatever order the documents finish in.
    bool reportInListOrder = true;
};

// Converts every document of the request, each into its own folder (claimDocumentFolder), held
// and locked against other runs while it converts, cleaned up and given a completion record
// after, and tells `observer` as it goes. Every picture is the same as in a serial run. Once `stop`
// is set no document or page is begun any more; pictures being written are finished. Returns the
// outcome of every document; those never begun read "stopped". The batch's threads take the
// priority of the thread that calls this (the window's worker runs at the lowest).
QList<DocumentOutcome> runBatch(const BatchRequest& request, IBatchObserver& observer,
                                const std::atomic<bool>& stop);
