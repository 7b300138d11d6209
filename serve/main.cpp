// tessaly-serve: tessaly-convert's conversion as an HTTP service, for programs that show
// pictures of uploaded documents.
#include "cli/InitReaper.h"
#include "cli/WritableTemporaryFolder.h"
#include "common/LocalPath.h"
#include "engine/batch/MachineCapacity.h"
#include "office/client/OfficeServer.h"
#include "office/client/ServerKeeper.h"
#include "serve/HttpService.h"
#include "serve/ServeOptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main(int argc, char** argv) {
    // A client that goes away fails the write with EPIPE instead of killing the service.
    std::signal(SIGPIPE, SIG_IGN);
    // SIGTERM and SIGINT are taken by sigwait below, on no other thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << decodeLocalPath(QByteArray(argv[i]));
    const ParsedServeCommandLine parsed = parseServeCommandLine(arguments);
    if (!parsed.options) {
        if (parsed.exitStatus == 0) {
            std::fputs(qPrintable(parsed.text + QLatin1Char('\n')), stdout);
            return 0;
        }
        std::fprintf(stderr, "tessaly-serve: %s\nTry 'tessaly-serve --help'.\n",
                     qPrintable(parsed.text));
        return parsed.exitStatus;
    }
    const ServeOptions& options = *parsed.options;
    if (const QString problem = temporaryFolderProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "tessaly-serve: %s\n", qPrintable(problem));
        return 2;
    }
    const ContainerLimits machine = readContainerLimits();
    const int jobs = std::min(
        options.jobs > 0 ? options.jobs : defaultJobs(machine, options.serverMemoryBytes).count,
        serversMemoryAllows(machine, options.serverMemoryBytes).count);
    const int queue = options.queue >= 0 ? options.queue : 2 * jobs;

    office::OfficeServerOptions serverOptions;
    serverOptions.memoryLimitBytes = kServerMemoryLimitBytes;
    serverOptions.documentTimeout = std::max<std::chrono::milliseconds>(
        serverOptions.documentTimeout, std::chrono::seconds(options.timeoutSeconds));
    office::ServerKeeper servers(serverOptions);
    reapOrphansWhenInit(servers.childReaper());
    office::registerOfficeServer(servers);

    HttpService service(options, servers, jobs, queue);
    QString error;
    if (!service.listen(error)) {
        std::fprintf(stderr, "tessaly-serve: %s\n", qPrintable(error));
        return 2;
    }
    std::fprintf(stderr, "tessaly-serve: listening on %s:%u, %d at once, %d waiting\n",
                 qPrintable(options.host), static_cast<unsigned>(service.port()), jobs, queue);
    std::atomic<bool> stopped{false};
    std::thread warming([&service, &servers, &stopped, jobs] {
        servers.warmUp(jobs);
        if (servers.running() > 0)
            service.setWarm();
        else if (!stopped)
            std::fprintf(stderr, "tessaly-serve: no office server could be started; /ready "
                                 "stays 503 and each upload says why\n");
    });
    std::thread accepting([&service] { service.run(); });

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "tessaly-serve: %s: finishing what runs\n", sigabbrev_np(signal));
    service.stop();
    accepting.join();
    // Ended before the warm-up is waited for: a server it is still starting is ended as soon as
    // it has started, and no further one is started.
    stopped = true;
    servers.endAll();
    warming.join();
    std::fprintf(stderr, "tessaly-serve: stopped\n");
    return 0;
}
