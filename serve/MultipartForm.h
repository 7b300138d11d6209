#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// The parts of a multipart/form-data body (RFC 7578): each named field with its bytes, and the
// file name a part was sent with, if any. Empty when the body does not follow the boundary the
// Content-Type gives or a part has no name.
struct FormPart {
    QByteArray name;
    std::optional<QByteArray> fileName;
    QByteArray content;
};

// The boundary from a Content-Type of multipart/form-data; empty for any other type.
QByteArray formBoundary(const QByteArray& contentType);

std::optional<QList<FormPart>> parseMultipartForm(const QByteArray& body,
                                                  const QByteArray& boundary);
