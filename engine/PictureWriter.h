#pragma once

#include <QImage>
#include <QString>

// Writes `picture` under `fileName` in the format its extension names, with the writer's
// default settings. The file appears only when it has been written completely: a failed or
// interrupted write leaves no file under that name (an older file of that name stays).
bool savePicture(const QImage& picture, const QString& fileName);
