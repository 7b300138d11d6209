#pragma once

#include "common/FailureReason.h"

namespace automation {
class AutomationError;
}

// What a failed call to Word means for the user: the server's reason as it made it, else what
// its code says: the server's own code, the time limit that ran out, the signal that ended the
// server. `openingDocument` marks a failure of Documents.Open, which without a code of its own
// means LibreOffice could not read the file.
FailureReason failureFromAutomationError(const automation::AutomationError& error,
                                         bool openingDocument);
