#include "PictureWriter.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

QByteArray writerFormatForFileName(const QString& fileName) {
    const QString extension = QFileInfo(fileName).suffix();
    if (extension.isEmpty())
        return {};
    const QList<QByteArray> formats = QImageWriter::supportedImageFormats();
    for (const QByteArray& format : formats)
        if (QString::fromLatin1(format).compare(extension, Qt::CaseInsensitive) == 0)
            return format;
    return {};
}

bool savePicture(const QImage& picture, const QString& fileName) {
    if (picture.isNull())
        return false;
    const QByteArray format = writerFormatForFileName(fileName);
    if (format.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (!writer.write(picture)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
