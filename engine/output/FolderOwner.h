#pragma once

#include "common/Result.h"
#include "engine/pictures/OpenFolder.h"

#include <QByteArray>
#include <QString>

// Which document a folder of the output folder belongs to. A document claims its folder before
// its first picture with a hidden file naming it, so that the folder stays its own whatever
// documents later runs bring or leave out, even when its conversion was cut short. A folder
// without that file belongs to the document its completion records name (folders of earlier
// versions); one that names no other document is free. Something under the claim's name that is
// no claim of this document's (another document's, text that is no claim, a named pipe, a
// folder) makes the folder another document's. A claim or a record that the system does not let
// be read (EIO, EACCES) says nothing either way: ownerOf fails with the system's reason.
enum class FolderOwner { Free, ThisDocument, AnotherDocument };

// The hidden file that names the folder's document.
inline constexpr char kFolderClaimName[] = ".tessaly-source";

Result<FolderOwner> ownerOf(const OpenFolder& folder, const QString& document);

// Names `document` as the folder's owner, atomically.
Result<> claimFolder(const OpenFolder& folder, const QString& document);
