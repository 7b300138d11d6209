#pragma once

#include "FailureReason.h"

#include <QImage>
#include <QString>

// Writes `picture` as `fileName` in the format its extension names (JPEG `quality` 0 to 100, or
// -1 for the encoder's default). The picture is created only as a regular file in the folder
// the name gives: a symbolic link at the folder's own name or at the picture's name is not
// followed, and the write fails with that reason. The file appears only when it has been
// written completely: a failed or interrupted write leaves no file under that name (an older
// picture of that name stays). It is not forced to the disk: that would cost more than the
// drawing (pdftoppm does not either), and the rename already keeps a crash of the program from
// leaving half a picture. Returns why it failed, or no reason.
FailureReason writePicture(const QImage& picture, const QString& fileName, int quality = -1);

// writePicture with the encoder's default settings; true when the picture was written.
bool savePicture(const QImage& picture, const QString& fileName);
