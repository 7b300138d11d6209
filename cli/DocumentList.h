#pragma once

#include <QString>
#include <QStringList>

// The documents of a command-line batch, gathered from the arguments and from --files-from.
struct DocumentList {
    QStringList paths;      // absolute, sorted, each once
    QStringList subfolders; // per document: where below the output folder its folder goes
    QString error;          // why the list could not be made; then nothing is converted
};

struct DocumentSources {
    QStringList arguments; // as given, relative to workingDir
    // A list of paths to read (one per line, or NUL-separated), "-" for standard input.
    QString filesFrom;
    bool nullSeparated = false;
    // A folder is searched, through its subfolders, for .doc and .docx files of any letter
    // case; below the output folder the pictures then mirror its folder tree.
    bool recursive = false;
    QString workingDir;
};

// Sorted by path, so that every run of the same list, sharded or not, gives each document the
// same place and the same folder. Symbolic links to folders are not followed while searching.
DocumentList gatherDocuments(const DocumentSources& sources);
