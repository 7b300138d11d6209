#include "PictureWriter.h"

#include "PictureEncoder.h"

#include <QSaveFile>

bool savePicture(const QImage& picture, const QString& fileName) {
    if (picture.isNull())
        return false;
    const QByteArray format = writerFormatForFileName(fileName);
    if (format.isEmpty())
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!encodePicture(picture, format, file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
