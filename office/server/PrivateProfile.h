#pragma once

#include <QString>

// The LibreOffice user profile the server runs with, made fresh in its private folder so that
// the user's own profile and running office are never touched.
namespace office::server {

// The profile's folder in the server's private folder `workDir`.
QString privateProfileFolder(const QString& workDir);

// Writes the profile's settings under `profileDir` and returns its URL for lok_init_2, or an
// empty string when it cannot be written.
QString createPrivateProfile(const QString& profileDir);

// Whether a document has brought fonts of its own into the profile at `profileDir`. LibreOffice
// writes a document's embedded fonts there and adds them to the fonts of the whole process, where
// they stay when the document is closed: every later document that names them would be drawn
// with them.
bool holdsDocumentsFonts(const QString& profileDir);

} // namespace office::server
