#include "ConvertOptions.h"

#include "LocalPath.h"
#include "MachineCapacity.h"
#include "ProductInfo.h"

#include <QCommandLineParser>
#include <QDir>

#include <sys/stat.h>

namespace {

constexpr int kMostJobs = 16;

bool isFolder(const QString& path) {
    struct stat status {};
    return ::stat(encodeLocalPath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

ParsedCommandLine usageError(const QString& text) {
    return {CommandLineAction::UsageError, {}, text};
}

} // namespace

ParsedCommandLine parseCommandLine(const QStringList& arguments, const QString& workingDir) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Turns Word documents (.doc, .docx) into pictures, one file per page:\n"
                       "DIR/<document name>/<page>.<format>."));
    const QCommandLineOption format({"f", "format"}, "Picture format: jpg, png or bmp (jpg).",
                                    "jpg|png|bmp", "jpg");
    const QCommandLineOption size({"s", "size"},
                                  "Picture size: large (4200 x 5940), medium (2100 x 2970) or "
                                  "small (840 x 1188), swapped for landscape (medium).",
                                  "large|medium|small", "medium");
    const QCommandLineOption output(
        {"o", "output"}, "Existing folder to write into (the current folder).", "DIR", ".");
    const QCommandLineOption jobs(
        {"j", "jobs"},
        QStringLiteral("Documents converted at once, each by an office server of its own, 1 to "
                       "%1. Each server may use up to %2 GiB, so there are never more servers "
                       "than the available memory holds (here: %3); by default as many as the "
                       "processors and the memory allow (here: %4).")
            .arg(kMostJobs)
            .arg(kServerMemoryLimitBytes >> 30)
            .arg(serversMemoryAllows())
            .arg(defaultJobs()),
        "N");
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption version("version", "Show the version.");
    parser.addOptions({format, size, output, jobs, help, version});
    parser.addPositionalArgument("DOCUMENT", "Word documents to convert.", "DOCUMENT...");

    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help))
        return {CommandLineAction::ShowHelp, {}, parser.helpText()};
    if (parser.isSet(version))
        return {CommandLineAction::ShowVersion, {}, productDisplayName()};

    ConvertOptions options;
    options.imageFormat = parser.value(format).toLower();
    if (!QStringList{"jpg", "png", "bmp"}.contains(options.imageFormat))
        return usageError(
            QStringLiteral("Unknown format '%1': use jpg, png or bmp.").arg(parser.value(format)));

    const QString sizeName = parser.value(size).toLower();
    const QStringList sizeNames{"large", "medium", "small"};
    if (!sizeNames.contains(sizeName))
        return usageError(QStringLiteral("Unknown size '%1': use large, medium or small.")
                              .arg(parser.value(size)));
    options.imageSize = static_cast<std::int32_t>(sizeNames.indexOf(sizeName) + 1);

    if (parser.isSet(jobs)) {
        bool isNumber = false;
        options.jobs = parser.value(jobs).toInt(&isNumber);
        if (!isNumber || options.jobs < 1 || options.jobs > kMostJobs)
            return usageError(QStringLiteral("--jobs takes a whole number from 1 to %1, not '%2'.")
                                  .arg(kMostJobs)
                                  .arg(printablePath(parser.value(jobs))));
    }

    const QDir base(workingDir);
    const QString outputFolder = QDir::cleanPath(base.absoluteFilePath(parser.value(output)));
    if (!isFolder(outputFolder))
        return usageError(QStringLiteral("The output folder '%1' does not exist.")
                              .arg(printablePath(parser.value(output))));
    options.outputDir = outputFolder;

    for (const QString& document : parser.positionalArguments())
        options.documents << QDir::cleanPath(base.absoluteFilePath(document));
    if (options.documents.isEmpty())
        return usageError(QStringLiteral("No documents given."));
    return {CommandLineAction::Convert, options, {}};
}
