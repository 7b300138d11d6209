#pragma once

#include "serve/MultipartForm.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

// What the service answers a request with.
struct ServiceAnswer {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QString errorKind; // the error's name for a failure ("damaged", …), empty on success
    int pages = 0;     // pictures written
};

// {"error": kind, "reason": reason} with `status`.
ServiceAnswer errorAnswer(int status, const QString& kind, const QString& reason);

// Converts the upload of a POST /convert: the part "file" is the document, the other parts are
// the command line's picture options by their long names (format, size, dpi, width, height,
// pages, quality, layout, gap, max-height), checked as the command line checks them. The document
// and its pictures live in a private temporary folder that is gone when this returns. The pictures
// come back as a ZIP archive named as on disk (1.jpg, 2.jpg, …; long-1.jpg, … for a layout), or
// with `json` as a JSON object listing them with their bytes in Base64. Stops at the next page once
// `cancelled` is set.
ServiceAnswer convertUpload(const QList<FormPart>& parts, bool json, int timeoutSeconds,
                            const std::atomic<bool>& cancelled);
