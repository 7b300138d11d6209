#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What the command line asks for, checked and with its defaults filled in.
struct ConvertOptions {
    QString imageFormat = QStringLiteral("jpg"); // "jpg", "png" or "bmp"
    std::int32_t imageSize = 2;                  // 1 large, 2 medium, 3 small
    QString outputDir;                           // an existing folder, absolute
    int jobs = 0;                                // office servers at once; 0: as the machine allows
    QStringList documents;                       // absolute paths, in the order given
};

enum class CommandLineAction { Convert, ShowHelp, ShowVersion, UsageError };

struct ParsedCommandLine {
    CommandLineAction action = CommandLineAction::UsageError;
    ConvertOptions options;
    QString text; // the help, the version or what is wrong with the command line
};

// Reads `arguments` (program name first), file names decoded as decodeLocalPath does. Relative
// paths are taken from `workingDir`.
ParsedCommandLine parseCommandLine(const QStringList& arguments, const QString& workingDir);
