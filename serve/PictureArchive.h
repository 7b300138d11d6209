#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

struct NamedPicture {
    QByteArray name; // "1.jpg", as on disk
    QByteArray bytes;
};

// A ZIP archive of the pictures under their names, stored uncompressed: JPEG and PNG are
// compressed already. Empty when libzip fails.
std::optional<QByteArray> zipOfPictures(const QList<NamedPicture>& pictures);
