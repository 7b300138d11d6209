#pragma once

#include "cli/ConvertOptions.h"

// Proves that a batch, however it was split and resumed, left nothing out: every document of
// the list must have the completion record of this very conversion (format, size, quality,
// pages, the document unchanged) in its own folder. The documents without one are written to
// standard output, one path per line (NUL-terminated with --null), as --files-from reads them
// back, and why each lacks one goes to standard error. 0 when none lacks one, 1 when some do,
// 2 when the list cannot be read.
int runCompletionCheck(const ConvertOptions& options, int stoppedFd);
