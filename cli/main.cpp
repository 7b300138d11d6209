// tessaly-convert: the conversion of the window, without a window, for many documents or
// scripts.
#include "cli/CommandLineBatch.h"
#include "cli/CompletionCheck.h"
#include "cli/ConvertOptions.h"
#include "cli/InitReaper.h"
#include "cli/SignalStop.h"
#include "common/LocalPath.h"
#include "engine/batch/MachineCapacity.h"
#include "office/client/OfficeServer.h"
#include "office/client/ServerKeeper.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    // A closed standard output (`--report - | head`) fails the write with EPIPE, which is
    // reported, instead of killing the program with half its account.
    std::signal(SIGPIPE, SIG_IGN);
    std::atomic<bool> stopRequested{false};
    // The office servers' keeper outlives the signals' thread, which ends its servers; it is
    // made once the command line has said how, and the thread sees it from then on.
    std::optional<office::ServerKeeper> servers;
    std::atomic<bool> serversMade{false};
    SignalStop signalStop(stopRequested, [&servers, &serversMade] {
        if (serversMade.load(std::memory_order_acquire))
            servers->endAll();
    });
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

    office::OfficeServerOptions serverOptions;
    serverOptions.memoryLimitBytes = kServerMemoryLimitBytes;
    // No single call may take longer than the whole document may.
    serverOptions.documentTimeout = std::max<std::chrono::milliseconds>(
        serverOptions.documentTimeout, std::chrono::seconds(parsed.options.timeoutSeconds));
    servers.emplace(serverOptions);
    serversMade.store(true, std::memory_order_release);
    reapOrphansWhenInit(servers->childReaper());
    office::registerOfficeServer(*servers);
    const int status =
        runCommandLineBatch(parsed.options, *servers, stopRequested, signalStop.stoppedFd());
    // The servers kept warm would die with the program anyway; ended here, their folders go too.
    servers->endAll();
    if (signalStop.signal() != 0)
        signalStop.dieOfSignal();
    return status;
}
