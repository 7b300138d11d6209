#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

// LibreOffice's font replacement table (the table of its Fonts options) puts a face in a font's
// place before LibreOffice looks for any face of that name or asks fontconfig. The server sets it
// for each document before loading it, from what the document itself declares, and anew for the
// next one: what one document declares changes no other document's pages.
namespace office::server {

// Makes LibreOffice draw each of `fonts` for which it has no face in `face`, and every other font
// as it would without the table. Fails (Other, in English in the detail) when LibreOffice's
// functions for it cannot be found.
Result<> replaceFonts(const QString& installPath, const QStringList& fonts, const QString& face);

} // namespace office::server
