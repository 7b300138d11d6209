#pragma once

#include <QString>
#include <QStringList>

// The kinds of documents taken by their file names: Word's own (.doc, .docx, their templates
// and macro-enabled forms), RTF, OpenDocument text and its templates (packaged and flat) and WPS
// Writer's documents and templates. The name only offers a file: the office server judges it by
// its contents, whatever it is called.

// The extensions, lower case and without their dot, Word's first.
const QStringList& documentExtensions();

// Whether `name` ends in a dot and one of the extensions, in any letter case.
bool hasDocumentExtension(const QString& name);
