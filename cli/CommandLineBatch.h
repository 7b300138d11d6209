#pragma once

#include "cli/ConvertOptions.h"

#include <atomic>

namespace office {
class ServerKeeper;
}

// The command line's batch: gathers the documents, takes this run's shard, skips what earlier
// runs completed, converts the rest and accounts for each on standard error and in the
// report. Returns the exit status: 0 when every document was converted or skipped, 1 when any
// failed or a record or report line could not be written (a failed report line also sets
// `stop`), 2 when the documents could not be listed, 3 when the office server cannot start here.
// `stoppedFd` (-1 for none) becomes readable when `stop` is set: reading a list from a pipe
// waits on it too. The documents are converted on `servers`, kept warm for as many jobs as run.
int runCommandLineBatch(const ConvertOptions& options, office::ServerKeeper& servers,
                        std::atomic<bool>& stop, int stoppedFd = -1);
