// tessaly-convert: the conversion of the window, without a window, for many documents or
// scripts.
#include "ConsoleReporter.h"
#include "ConvertOptions.h"
#include "OfficeServer.h"
#include "ParallelBatch.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The first interrupt lets the pictures being written finish and ends cleanly; a second one
// ends at once (the office servers die with this process).
extern "C" void onInterrupt(int) {
    if (g_stopRequested.exchange(true))
        std::_Exit(130);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const ParsedCommandLine parsed = parseCommandLine(app.arguments(), QDir::currentPath());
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

    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    office::registerOfficeServer();
    const ConvertOptions& options = parsed.options;
    ConsoleReporter reporter(stderr, isatty(STDERR_FILENO) != 0,
                             static_cast<int>(options.documents.size()));
    const QList<bool> converted = runParallelBatch(options, reporter, g_stopRequested);
    const bool interrupted = g_stopRequested;
    reporter.finish(converted, options.documents, interrupted);
    if (interrupted)
        return 130;
    return converted.contains(false) ? 1 : 0;
}
