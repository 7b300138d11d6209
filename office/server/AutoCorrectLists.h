#pragma once

#include <QString>

namespace office::server {

// LibreOffice reads the word lists of every AutoCorrect language it ships when Writer first
// starts, and checking their language names makes it parse the whole language-tag registry: a
// fifth of a server's start-up. AutoCorrect only acts while someone types, so in the server's own
// mount namespace an empty folder takes their place. Does nothing where that folder is missing;
// false when it cannot be hidden, which costs only the time.
bool hideAutoCorrectLists(const QString& officePath);

} // namespace office::server
