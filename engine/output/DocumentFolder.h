#pragma once

#include "DocumentOutcome.h"

#include <QString>
#include <QStringList>

// The name of a document's picture folder: its file name up to the first ".doc", found without
// regard to letter case (REPORT.DOCX gives "REPORT"). Empty when there is no ".doc", and also
// for "." and "..", which would lead out of the output folder.
QString documentBaseName(const QString& documentPath);

// The folder name a document gets: its base name; where that is empty, its file name without
// the last extension ("hello.zip" gives "hello"); where that is empty too, "document". Never
// "." or "..", never empty.
QString documentFolderName(const QString& documentPath);

// The folder of every document of a batch, relative to the output folder: `subfolders[i]`
// (empty, or a relative path such as "sub/dir" below which document i's folder goes), then
// its folder name. Two documents of one batch never share a folder: the first keeps its name,
// a later one whose folder is taken gets "NAME (2)", "NAME (3)", …, as a file manager names
// copies.
QStringList planDocumentFolders(const QStringList& documents, const QStringList& subfolders = {});

// A document's folder under the output folder, made ready for its pictures.
struct DocumentFolder {
    QString path;          // outputDir/relative, the prefix of its pictures
    bool created = false;  // made by this batch: removed again if the document fails and
                           // leaves it empty
    FailureReason failure; // why it cannot take pictures; empty when it can
};

// Makes the folder `relative` (and the folders above it) under `outputDir` where missing. The
// output folder itself may be a symbolic link, since the user chose it; below it, a link is
// never followed.
DocumentFolder prepareDocumentFolder(const QString& outputDir, const QString& relative);

// After a document: when it converted, pictures of an earlier conversion that lie beyond its
// page count ("<k>.<extension>", k > pages) are removed, and nothing else; when it failed and
// left the folder that this batch created for it empty, the folder goes.
void finishDocumentFolder(const DocumentFolder& folder, const DocumentOutcome& outcome,
                          const QString& extension);
