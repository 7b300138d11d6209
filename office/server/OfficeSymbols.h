#pragma once

#include <QString>

#include <initializer_list>

// LibreOffice runs in this process, but the kit hands out no way to its objects: the few
// functions of LibreOffice's own that the server calls are found in the library the kit loaded
// (the merged library of a packaged LibreOffice, or the library of their own in a build that
// merges none).
namespace office::server {

// The function `mangledName` of LibreOffice's libraries, among those of the LibreOffice in
// `installPath` that the kit has loaded (`libraries`, tried in order); null when none has it.
void* officeSymbol(const QString& installPath, std::initializer_list<const char*> libraries,
                   const char* mangledName);

} // namespace office::server
