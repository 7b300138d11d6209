#pragma once

#include <QString>

// The LibreOffice user profile the server runs with, made fresh in its private folder so that
// the user's own profile and running office are never touched.
namespace office::server {

// Writes the profile's settings under `profileDir` and returns its URL for lok_init_2, or an
// empty string when it cannot be written.
QString createPrivateProfile(const QString& profileDir);

} // namespace office::server
