#include "CommandLineBatch.h"

#include "BatchRunner.h"
#include "ConsoleReporter.h"
#include "JsonReport.h"
#include "LocalPath.h"
#include "MachineCapacity.h"
#include "WordSession.h"
#include "automation/ProgIdRegistry.h"

#include <QElapsedTimer>
#include <QVector>

#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

// Passes the batch on to the console and keeps the report. A report line that cannot be written
// (standard output closed under `| head`, a full disk) stops the batch as a stop request would:
// a run whose account is lost must not go on converting unaccounted documents.
class Accountant : public IBatchObserver {
public:
    Accountant(ConsoleReporter& console, JsonReport* report, const QStringList& documents,
               const QList<int>& shown, std::atomic<bool>& stop)
        : m_console(console), m_report(report), m_documents(documents), m_shown(shown),
          m_stop(stop), m_clocks(documents.size()) {}

    void showMessage(const QString& text, const FailureReason& cause) override {
        m_console.showMessage(text, cause);
    }
    void documentStarted(int index) override {
        {
            std::lock_guard lock(m_mutex);
            m_clocks[index].start();
        }
        m_console.documentStarted(m_shown[index]);
    }
    void pageWritten(int index, std::int32_t page, std::int32_t count) override {
        m_console.pageWritten(m_shown[index], page, count);
    }
    void documentDone(int index, const DocumentOutcome& outcome) override {
        double seconds = 0;
        {
            std::lock_guard lock(m_mutex);
            seconds = m_clocks[index].isValid() ? m_clocks[index].nsecsElapsed() / 1e9 : 0;
        }
        m_console.documentDone(m_shown[index], outcome);
        if (!m_report)
            return;
        const FailureReason written =
            m_report->add(m_documents[index], outcome.folder,
                          outcome.skipped     ? JsonReport::Status::Skipped
                          : outcome.converted ? JsonReport::Status::Converted
                                              : JsonReport::Status::Failed,
                          outcome.pages, outcome.pictures, seconds,
                          outcome.converted ? FailureReason() : outcome.reason);
        if (!written.isFailure())
            return;
        std::lock_guard lock(m_mutex);
        if (m_reportFailure.isFailure())
            return;
        m_reportFailure = written;
        m_console.showMessage(written.english());
        m_stop = true;
    }

    FailureReason reportFailure() {
        std::lock_guard lock(m_mutex);
        return m_reportFailure;
    }

private:
    ConsoleReporter& m_console;
    JsonReport* m_report;
    const QStringList& m_documents;
    const QList<int>& m_shown;
    std::atomic<bool>& m_stop;
    std::mutex m_mutex;
    QVector<QElapsedTimer> m_clocks;
    FailureReason m_reportFailure;
};

} // namespace

int runCommandLineBatch(const ConvertOptions& options, std::atomic<bool>& stop) {
    // LibreOffice starts while the documents are listed and sorted.
    const int jobs =
        std::min(options.jobs > 0 ? options.jobs : defaultJobs(), serversMemoryAllows());
    if (options.jobs > jobs)
        std::fprintf(stderr,
                     "tessaly-convert: --jobs %d lowered to %d: the available memory holds %d "
                     "office servers of up to %.2f GiB each.\n",
                     options.jobs, jobs, jobs, static_cast<double>(kServerMemoryBytes) / (1 << 30));
    automation::WarmUpServers(kWordProgId, jobs);
    const DocumentList list = gatherDocuments(options.sources);
    if (!list.error.isEmpty()) {
        std::fprintf(stderr, "tessaly-convert: %s\n", qPrintable(list.error));
        return 2;
    }
    std::unique_ptr<JsonReport> report;
    if (!options.report.isEmpty()) {
        QString error;
        report = JsonReport::open(options.report, error);
        if (!report) {
            std::fprintf(stderr, "tessaly-convert: %s\n", qPrintable(error));
            return 2;
        }
    }

    // Each document's folder depends only on the document and on what the folders already hold
    // (claimDocumentFolder), so every shard and every later run agrees on it whatever the list.
    BatchRequest request;
    QList<int> shown; // the console's index of each document of the request
    for (qsizetype position = 0; position < list.paths.size(); ++position) {
        if (options.shard && !options.shard->takes(position))
            continue;
        shown << static_cast<int>(request.documents.size());
        request.documents << list.paths[position];
        request.subfolders << list.subfolders[position];
    }
    ConsoleReporter console(stderr, isatty(STDERR_FILENO) != 0, request.documents);

    request.outputDir = options.outputDir;
    request.imageFormat = options.imageFormat;
    request.imageSize = options.imageSize;
    request.quality = options.quality;
    if (options.pages) {
        request.pageFilter = [pages = *options.pages](std::int32_t page) {
            return pages.contains(page);
        };
        request.pagesAsked = options.pages->text();
    }
    request.skipCompleted = options.skipExisting;
    request.documentTimeoutSeconds = options.timeoutSeconds;
    request.officeJobs = jobs;
    request.drawingThreads = defaultDrawingThreads();
    request.biggestFirst = request.officeJobs > 1;
    request.reportInListOrder = false;

    Accountant accountant(console, report.get(), request.documents, shown, stop);
    const QList<DocumentOutcome> outcomes = runBatch(request, accountant, stop);
    const bool reportLost = accountant.reportFailure().isFailure();
    console.finish(outcomes, stop && !reportLost);
    if (reportLost)
        return 1;
    for (const DocumentOutcome& outcome : outcomes)
        if (!outcome.converted)
            return 1;
    return 0;
}
