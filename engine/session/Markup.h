#pragma once

#include <QString>

#include <optional>

// What the pictures show beside the text: nothing more than the document's own view shows
// (none), or its tracked changes marked as LibreOffice marks them, whatever its view says
// (changes).
enum class Markup { None, Changes };

// "none" or "changes", in any letter case; nothing for any other name.
std::optional<Markup> markupNamed(const QString& name);
// The name markupNamed takes.
QString markupName(Markup markup);
