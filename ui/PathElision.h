#pragma once

#include <QString>

class QFontMetrics;

// Shortens a path to `width` pixels so that its file name stays readable: the folders are cut
// in the middle of the path ("/home/us…/report.docx"). A file name too long on its own is cut
// in its own middle, so that its end and extension still show.
QString elideKeepingFileName(const QString& path, const QFontMetrics& metrics, int width);
