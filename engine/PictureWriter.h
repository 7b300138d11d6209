#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The image writer format for a file name: the first format Qt can write whose name equals the
// file name's extension without regard to letter case, or empty when there is none.
QByteArray writerFormatForFileName(const QString& fileName);

// Writes `picture` under `fileName` in the format its extension names, with the writer's
// default settings. The file appears only when it has been written completely: a failed or
// interrupted write leaves no file under that name (an older file of that name stays).
bool savePicture(const QImage& picture, const QString& fileName);
