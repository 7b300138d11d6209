#pragma once

#include "engine/batch/MachineCapacity.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// What tessaly-serve's command line asks for, checked, with its defaults.
struct ServeOptions {
    QString host = QStringLiteral("127.0.0.1");
    std::uint16_t port = 3000;
    int jobs = 0;   // documents converted at once; 0: as the machine allows
    int queue = -1; // uploads that may wait; -1: twice the jobs
    qint64 maxUploadBytes = qint64{64} << 20; // a bigger request gets 413
    int timeoutSeconds = 120;                 // per document
    std::optional<QByteArray> token;          // from --token-file: POST /convert needs it
    // What --jobs plans with for each office server (--server-memory).
    std::uint64_t serverMemoryBytes = kServerReservationBytes;
};

struct ParsedServeCommandLine {
    std::optional<ServeOptions> options; // empty: `text` is the help, the version or the error
    QString text;
    int exitStatus = 0;
};

ParsedServeCommandLine parseServeCommandLine(const QStringList& arguments);
