#pragma once

#include "ConvertOptions.h"

#include <atomic>

// The command line's batch: gathers the documents, takes this run's shard, skips what earlier
// runs completed, converts the rest and accounts for each on standard error and in the
// report. Returns the exit status: 0 when every document was converted or skipped, 1 when any
// failed or the report could not be written (which also sets `stop`), 2 when the documents
// could not be listed.
int runCommandLineBatch(const ConvertOptions& options, std::atomic<bool>& stop);
