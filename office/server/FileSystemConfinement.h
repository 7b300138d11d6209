#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

// What the server may open once LibreOffice runs: a document can name any path (a linked
// picture, an included text, a template), and LibreOffice would read it. The kernel's Landlock
// keeps the process, and everything it starts, to the folders and files listed here.
namespace office::server {

struct FileSystemView {
    // Folders whose contents may be read, and single files that may be read.
    QStringList readable;
    // Folders whose contents may be read, written, made and removed.
    QStringList writable;
    // Devices that may be read and written, such as /dev/null.
    QStringList devices;
};

// The Landlock version the kernel offers, or 0 when it offers none.
int landlockVersion();

// Restricts the process to `view` for good, or says why the kernel cannot (CannotStartServer with
// one of the confinement causes, the path and the system's errno); a path that does not exist is
// left out.
Result<void> confineFileSystem(const FileSystemView& view);

} // namespace office::server
