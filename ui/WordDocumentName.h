#pragma once

#include <QString>

// Whether a dropped path names a document to convert: it ends in "doc" or "docx", in any letter
// case and with no dot required, matching the file dialog's "*doc" and "*docx" patterns, or in a
// dot and one of the other kinds' extensions (".rtf", ".odt", ".wps", …).
bool isWordDocumentName(const QString& path);

// The file dialog's filter: every kind, Word's first.
QString documentFileFilter();
