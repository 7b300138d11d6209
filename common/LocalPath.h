#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes, usually but not always UTF-8. Qt decodes them as UTF-8 and
// turns bytes that are not into U+FFFD, after which the file can no longer be named. These two
// keep such bytes: each one is carried as a code point U+DC80..U+DCFF (as Python's
// "surrogateescape" does), so that decoding and encoding give back the original bytes.
// Names that are valid UTF-8 come out exactly as Qt decodes them.
QString decodeLocalPath(const QByteArray& bytes);
QByteArray encodeLocalPath(const QString& path);

// The path for showing to a person on a terminal: control characters and bytes that are not
// UTF-8 appear as escapes (\e, \n, \x7f, \xe9), and so do invisible format characters and
// line separators (\u202e, \u2028), so that a name cannot move the cursor, clear the screen or
// show itself reversed.
QString printablePath(const QString& path);
