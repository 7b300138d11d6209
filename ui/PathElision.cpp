/*
 * Returns a path unchanged if it fits, otherwise shortens its folders, and falls back to the file
 * name alone when even an ellipsis before it is too wide.
 */
#include "ui/PathElision.h"

#include <QFontMetrics>

QString elideKeepingFileName(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString fileName = path.mid(slash + 1);
    const QString fromSlash = path.mid(slash);
    const QString ellipsis(QChar(0x2026));
    if (slash < 0 || metrics.horizontalAdvance(ellipsis + fromSlash) > width)
        return metrics.elidedText(fileName, Qt::ElideMiddle, width);
    // The folders get what the file name leaves, taken from their start.
    QString folders = metrics.elidedText(path.left(slash), Qt::ElideRight,
                                         width - metrics.horizontalAdvance(fromSlash));
    // The test above showed that an ellipsis fits beside the file name.
    if (folders.isEmpty())
        folders = ellipsis;
    return folders + fromSlash;
}
