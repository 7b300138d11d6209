#pragma once

#include "common/Result.h"
#include "engine/pictures/EncoderChoices.h"
#include "engine/pictures/OpenFolder.h"
#include "engine/pictures/PlacedPage.h"

#include <QImage>
#include <QString>

// Writes `picture` as `fileName` in the format its extension names (JPEG `quality` 0 to 100, or
// -1 for the encoder's default), as writeWholeFile writes a file: whole or not at all, never
// through a symbolic link. It is not forced to the disk here: a document's completion record
// syncs all its pictures once they are written (writeCompletionRecord). Fails with why it could
// not be written.
Result<> writePicture(const QImage& picture, const QString& fileName, int quality = -1,
                      const EncoderChoices& choices = {});

// The same, into the open `folder` under the last component of `fileName`.
Result<> writePicture(const QImage& picture, const OpenFolder& folder, const QString& fileName,
                      int quality = -1, const EncoderChoices& choices = {});

// The same for the picture of a placed page. Where the format's encoder takes rows as they come
// and makes the same file of them (JPEG and PNG in full colour), the picture goes to it band by
// band and is never made whole beside the page; other formats get it made first, from the page
// itself when it fills the picture (a placed page handed over is not copied).
Result<> writePicture(PlacedPage placed, const QString& fileName, int quality = -1,
                      const EncoderChoices& choices = {});
Result<> writePicture(PlacedPage placed, const OpenFolder& folder, const QString& fileName,
                      int quality = -1, const EncoderChoices& choices = {});
