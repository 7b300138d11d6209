// The window's batch against the command line's, on the same documents: from Start to the end
// notice in the window (the office server started when the window opened, as a user finds it),
// and tessaly-convert with its defaults as a whole process, in alternating rounds.
//
//   QT_QPA_PLATFORM=offscreen bench_window_batch ROUNDS DOCUMENT...
//   QT_QPA_PLATFORM=offscreen TESSALY_SAMPLES=FOLDER bench_window_batch [ROUNDS]
//     (default: 3 rounds; without documents, the .doc and .docx files in $TESSALY_SAMPLES)
#include "office/client/OfficeServer.h"
#include "office/client/ServerKeeper.h"
#include "tests/ui/PromptScript.h"
#include "tests/ui/ScriptedPrompter.h"
#include "ui/CTessalyDlg.h"
#include "ui/ControlIds.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double windowBatchSeconds(const QStringList& documents,
                          const office::OfficeServerOptions& options) {
    // The window ends its servers when it goes, as the program does.
    office::ServerKeeper servers(options);
    office::registerOfficeServer(servers);
    QTemporaryDir out;
    // A failed page would otherwise wait for a person.
    ScriptedPrompter prompter;
    PromptScript quiet;
    CTessalyDlg dialog(servers, prompter);
    dialog.OnDropFiles(documents);
    static_cast<QLineEdit*>(dialog.control(IDC_OUTPUT_DIR))->setText(out.path());
    // A user takes a moment between opening the window and pressing Start.
    QThread::msleep(1500);
    QElapsedTimer clock;
    clock.start();
    static_cast<QPushButton*>(dialog.control(IDC_START_CONVERT))->click();
    while (dialog.batchRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return clock.nsecsElapsed() / 1e9;
}

double commandLineSeconds(const QStringList& documents) {
    QTemporaryDir out;
    QElapsedTimer clock;
    clock.start();
    QProcess convert;
    convert.start(QCoreApplication::applicationDirPath() + "/tessaly-convert",
                  QStringList{"-o", out.path()} + documents);
    convert.waitForFinished(-1);
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QStringList documents;
    for (int i = 2; i < argc; ++i)
        documents << QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[i]));
    const QString samples = qEnvironmentVariable("TESSALY_SAMPLES");
    if (documents.isEmpty() && !samples.isEmpty())
        for (const QString& name : QDir(samples).entryList({"*.doc", "*.docx"}, QDir::Files))
            documents << QDir(samples).absoluteFilePath(name);
    if (documents.isEmpty()) {
        std::fprintf(stderr, "usage: bench_window_batch ROUNDS DOCUMENT..., or set "
                             "TESSALY_SAMPLES to a folder of documents\n");
        return 2;
    }

    office::OfficeServerOptions options;
    options.lowestPriority = true; // as the program registers it
    std::vector<double> window;
    std::vector<double> commandLine;
    for (int round = 0; round < rounds; ++round) {
        window.push_back(windowBatchSeconds(documents, options));
        commandLine.push_back(commandLineSeconds(documents));
        std::printf("round %d: window %.2f s, command line %.2f s\n", round + 1, window.back(),
                    commandLine.back());
    }
    std::printf("%lld documents; median: window (Start to end notice) %.2f s, command line "
                "(whole process) %.2f s\n",
                static_cast<long long>(documents.size()), median(window), median(commandLine));
    return 0;
}
