// tessaly-convert: the conversion of the window, without a window, for many documents or
// scripts.
#include "BatchRunner.h"
#include "ConsoleReporter.h"
#include "ConvertOptions.h"
#include "DocumentFolder.h"
#include "LocalPath.h"
#include "MachineCapacity.h"
#include "OfficeServer.h"
#include "SignalStop.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    std::atomic<bool> stopRequested{false};
    SignalStop signalStop(stopRequested, [] { office::shutdownAllOfficeServers(); });
    QCoreApplication app(argc, argv);
    // File names are bytes: decoded without loss, a name that is not UTF-8 still opens.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << decodeLocalPath(QByteArray(argv[i]));
    const ParsedCommandLine parsed = parseCommandLine(arguments, QDir::currentPath());
    switch (parsed.action) {
    case CommandLineAction::ShowHelp:
    case CommandLineAction::ShowVersion:
        std::fputs(qPrintable(parsed.text + QLatin1Char('\n')), stdout);
        return 0;
    case CommandLineAction::UsageError:
        std::fprintf(stderr, "tessaly-convert: %s\nTry 'tessaly-convert --help'.\n",
                     qPrintable(parsed.text));
        return 2;
    case CommandLineAction::Convert:
        break;
    }

    const ConvertOptions& options = parsed.options;
    office::OfficeServerOptions serverOptions;
    serverOptions.memoryLimitBytes = kServerMemoryLimitBytes;
    office::registerOfficeServer(serverOptions);

    BatchRequest request;
    request.documents = options.documents;
    request.folders = planDocumentFolders(options.documents);
    request.outputDir = options.outputDir;
    request.imageFormat = options.imageFormat;
    request.imageSize = options.imageSize;
    const int jobs = options.jobs > 0 ? options.jobs : defaultJobs();
    request.officeJobs = std::min(jobs, serversMemoryAllows());
    request.drawingThreads = defaultDrawingThreads();
    request.biggestFirst = request.officeJobs > 1;
    request.reportInListOrder = false;
    request.officeThreadEnded = [] { office::endThreadOfficeServer(); };

    QStringList shownFolders;
    for (const QString& folder : request.folders)
        shownFolders << options.outputDir + QLatin1Char('/') + folder;
    ConsoleReporter reporter(stderr, isatty(STDERR_FILENO) != 0, options.documents, shownFolders);
    const QList<DocumentOutcome> outcomes = runBatch(request, reporter, stopRequested);
    reporter.finish(outcomes, stopRequested);
    if (signalStop.signal() != 0)
        signalStop.dieOfSignal();
    for (const DocumentOutcome& outcome : outcomes)
        if (!outcome.converted)
            return 1;
    return 0;
}
