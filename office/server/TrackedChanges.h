#pragma once

#include "common/Result.h"

#include <QString>

// Whether a loaded document's tracked changes are drawn: insertions and deletions marked as
// LibreOffice marks them (in the one colour the private profile gives every author), or the text
// as it reads with them.
namespace office::server {

// Shows or hides the tracked changes of the document the kit loaded from `copyPath`. Fails
// (Other, in English in the detail) when LibreOffice's objects cannot be reached or refuse.
Result<> showTrackedChanges(const QString& installPath, const QString& copyPath, bool shown);

} // namespace office::server
