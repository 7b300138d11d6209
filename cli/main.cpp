// tessaly-convert: the conversion of the window, without a window, for many documents or
// scripts.
#include "cli/CommandLineBatch.h"
#include "cli/CompletionCheck.h"
#include "cli/ConvertOptions.h"
#include "cli/InitReaper.h"
#include "cli/SignalStop.h"
#include "common/LocalPath.h"
#include "engine/automation/ProgIdRegistry.h"
#include "engine/batch/MachineCapacity.h"
#include "engine/session/WordSession.h"
#include "office/client/OfficeServer.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // A closed standard output (`--report - | head`) fails the write with EPIPE, which is
    // reported, instead of killing the program with half its account.
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> stopRequested{false};
    SignalStop signalStop(stopRequested, [] { automation::EndAllServers(kWordProgId); });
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
    case CommandLineAction::Check: {
        // A check stopped halfway proved nothing: it ends by the signal, not as "some missing".
        const int status = runCompletionCheck(parsed.options, signalStop.stoppedFd());
        if (signalStop.signal() != 0)
            signalStop.dieOfSignal();
        return status;
    }
    case CommandLineAction::Convert:
        break;
    }

    reapOrphansWhenInit();
    office::OfficeServerOptions serverOptions;
    serverOptions.memoryLimitBytes = kServerMemoryLimitBytes;
    // No single call may take longer than the whole document may.
    serverOptions.documentTimeout = std::max<std::chrono::milliseconds>(
        serverOptions.documentTimeout, std::chrono::seconds(parsed.options.timeoutSeconds));
    office::registerOfficeServer(serverOptions);
    const int status = runCommandLineBatch(parsed.options, stopRequested, signalStop.stoppedFd());
    // The servers kept warm would die with the program anyway; ended here, their folders go too.
    automation::EndAllServers(kWordProgId);
    if (signalStop.signal() != 0)
        signalStop.dieOfSignal();
    return status;
}
