#pragma once

#include "common/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

// The documents of a command-line batch, gathered from the arguments and from --files-from.
struct DocumentList {
    QStringList paths;      // absolute, sorted, each once
    QStringList subfolders; // per document: where below the output folder its folder goes
    // What a search could not look into (a folder it cannot read, a path too long for the
    // system): each is a failed entry of the batch, with its reason.
    struct Unsearched {
        QString path;
        FailureReason reason;
    };
    QList<Unsearched> unsearched;
};

struct DocumentSources {
    QStringList arguments; // as given, relative to workingDir
    // A list of paths to read (one per line, or NUL-separated), "-" for standard input.
    QString filesFrom;
    bool nullSeparated = false;
    // A folder is searched, through its subfolders, for documents by their extensions
    // (DocumentFileName.h), in any letter case; below the output folder the pictures then mirror
    // its folder tree.
    bool recursive = false;
    QString workingDir;
};

// Sorted by path, so that every run of the same list, sharded or not, gives each document the
// same place and the same folder. Symbolic links to folders are not followed while searching.
// Fails, and nothing is to be converted, when the list cannot be read or a folder is given
// without `recursive`; fails as Stopped when `stoppedFd` (-1 for none) becomes readable while
// the list is read or the folders searched.
Result<DocumentList> gatherDocuments(const DocumentSources& sources, int stoppedFd = -1);
