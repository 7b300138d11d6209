#pragma once

#include <QString>

// Whether a dropped path names a Word document: it ends in "doc" or "docx", in any letter case.
// No dot is required, matching the file dialog's "*doc" and "*docx" patterns.
bool isWordDocumentName(const QString& path);
