#pragma once

#include <QByteArray>
#include <QList>

class QRegularExpression;
class QString;

// Parts of a Word package (a zip archive) that the server reads itself, from its private copy.
namespace office::server {

// The parts of the package at `path` whose names `wanted` matches, in the package's order; none
// when the file is no zip archive. A part that cannot be read, or is larger than any text part
// of a document the server accepts, is left out.
QList<QByteArray> packageParts(const QString& path, const QRegularExpression& wanted);

} // namespace office::server
