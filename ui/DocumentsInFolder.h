#pragma once

#include <QString>
#include <QStringList>

// Every document below `folder`, its subfolders included, by the extensions the command line's
// search takes, in the order a file manager shows them (numbers by their value: "2" before
// "10"). Links to folders are not followed, so a link back up cannot make the search endless;
// a link to a document is a document.
QStringList documentsInFolder(const QString& folder);
