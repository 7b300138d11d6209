#pragma once

#include "common/Result.h"

#include <QString>

// Fields that name the document (Word's FILENAME, with its path or without) take their text from
// the file LibreOffice opened, which is the private copy in the server's own folder. Once the copy
// is loaded they are fixed to the document's own name and the path the user gave, so that no
// internal path reaches a page.
namespace office::server {

// What LibreOffice's FilenameDisplayFormat `format` shows for the document at `userPath`: the
// full path, the folder with its last slash, the name without its last extension, or the name.
QString documentNameText(const QString& userPath, int format);

// Fixes every field that names the document loaded from `copyPath` (headers and footers too) to
// `userPath`. A document without fields costs one look at its field list. Fails (Other, in
// English in the detail) when LibreOffice's objects cannot be reached or refuse the change.
Result<> showUserPathInNameFields(const QString& installPath, const QString& copyPath,
                                  const QString& userPath);

} // namespace office::server
