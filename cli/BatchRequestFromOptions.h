#pragma once

#include "cli/ConvertOptions.h"
#include "engine/batch/BatchRunner.h"

// The batch the options ask for, with everything but its documents and its office jobs: the
// output folder, the picture settings, the pages, --skip-existing, the time limit, the
// passwords and the versions for the completion records. The command line and the service convert
// alike.
BatchRequest batchRequestFor(const ConvertOptions& options);
