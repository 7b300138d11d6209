#pragma once

#include "BatchObserver.h"
#include "ConvertOptions.h"

#include <QList>

#include <atomic>

// Converts the documents of `options` with up to options.jobs documents at once, each thread
// with a Word session of its own; the pictures are the same as with one job. Once `stop` is set
// no further document starts and the running ones end after the picture being written.
// Returns, per document, whether it was converted.
QList<bool> runParallelBatch(const ConvertOptions& options, IBatchObserver& observer,
                             const std::atomic<bool>& stop);
