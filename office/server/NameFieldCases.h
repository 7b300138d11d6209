#pragma once

#include <QString>

#include <optional>

// Word's format switch sets the letters of a field's result (FILENAME \* Upper shows REPORT.DOCX).
// LibreOffice keeps no such switch on the fields that name the document, so the server reads the
// switches from the document itself, where it gives each of those fields its text.
namespace office::server {

enum class LetterCase { AsIs, Upper, Lower, FirstCapital, WordCapitals };

// The letter case that the format switches of the field instruction `instruction` ask for:
// \* Upper, \* Lower, \* FirstCap or \* Caps, in any letters; AsIs for none.
LetterCase letterCaseOf(const QString& instruction);

// `text` in `letterCase`.
QString inLetterCase(const QString& text, LetterCase letterCase);

// The letter cases of a Word package's FILENAME fields: of those that show the path (\p) and of
// those that show the name. Fields of one kind that ask for different cases cannot be told
// apart once loaded: for them, and for a file that is no package, no case is given.
struct NameFieldCases {
    std::optional<LetterCase> path;
    std::optional<LetterCase> name;
};
NameFieldCases nameFieldCases(const QString& packagePath);

} // namespace office::server
