#pragma once

#include "cli/DocumentList.h"
#include "cli/PageRanges.h"
#include "cli/ShardSpec.h"
#include "engine/batch/MachineCapacity.h"
#include "engine/pictures/EncoderChoices.h"
#include "engine/pictures/PageLayout.h"
#include "engine/pictures/PictureScale.h"
#include "engine/session/Markup.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

// The bounds of --server-memory, in MiB; tessaly-serve's option takes the same.
inline constexpr int kLeastServerMemoryMiB = 256;
inline constexpr int kMostServerMemoryMiB = 65536;

// How much the console is told: -q only what went wrong, -v also every page.
enum class Verbosity { Quiet, Normal, Verbose };

// What the command line asks for, checked and with its defaults filled in.
struct ConvertOptions {
    QString imageFormat = QStringLiteral("jpg"); // "jpg", "png" or "bmp"
    std::int32_t imageSize = 2;                  // 1 large, 2 medium, 3 small
    PictureScale scale;      // --dpi, --width or --height: each page at a size of its own
    PageLayout layout;       // --layout, --gap, --max-height
    EncoderChoices encoding; // --color, --lossless
    QString outputDir;       // an existing folder, absolute
    int jobs = 0;            // office servers at once; 0: as the machine allows
    // The memory --jobs plans with for each office server (--server-memory).
    std::uint64_t serverMemoryBytes = kServerReservationBytes;
    int quality = -1;                // JPEG quality; -1: the encoder's default
    int timeoutSeconds = 180;        // the time one document may take
    std::optional<PageRanges> pages; // only these pages
    std::optional<ShardSpec> shard;  // only this part of the list
    bool skipExisting = false;
    Verbosity verbosity = Verbosity::Normal;
    QString report;               // --report FILE, "-" for standard output
    DocumentSources sources;      // where the documents come from
    Markup markup = Markup::None; // --markup
    QStringList passwords;        // --password-file's, tried in turn on protected documents
};

// Check: no conversion, only which documents lack complete pictures (CompletionCheck.h).
enum class CommandLineAction { Convert, Check, ShowHelp, ShowVersion, UsageError };

struct ParsedCommandLine {
    CommandLineAction action = CommandLineAction::UsageError;
    ConvertOptions options;
    QString text; // the help, the version or what is wrong with the command line
};

// Reads `arguments` (program name first), file names decoded as decodeLocalPath does. Relative
// paths are taken from `workingDir`; `environment` answers --shard auto.
ParsedCommandLine parseCommandLine(
    const QStringList& arguments, const QString& workingDir,
    const std::function<QString(const char*)>& environment = [](const char* name) {
        return qEnvironmentVariable(name);
    });
