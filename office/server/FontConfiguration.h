#pragma once

#include <QString>
#include <QStringList>

// The fonts LibreOffice lays documents out with. Documents name Windows fonts; the server's own
// fontconfig configuration maps each to the closest free face that Debian ships, one with the
// same metrics where there is one, so that lines and pages break where Word breaks them. The
// system's and the user's font settings are not used: they differ from machine to machine.
namespace office::server {

// Writes the configuration into `folder` (with a cache folder of its own beside it) and returns
// its path, for FONTCONFIG_FILE; empty when it cannot be written.
QString writeFontConfiguration(const QString& folder);

// Folders and files the configuration reads fonts and caches from.
QStringList fontPaths();

} // namespace office::server
