#include "CommandLineBatch.h"

#include "BatchRunner.h"
#include "CompletionRecord.h"
#include "ConsoleReporter.h"
#include "DocumentFolder.h"
#include "ExitStatus.h"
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

// The record a conversion of `document` with these options leaves, or must find to be skipped.
CompletionRecord thisConversion(const QString& document, const ConvertOptions& options) {
    return CompletionRecord::describe(document, options.imageFormat, options.imageSize,
                                      options.quality,
                                      options.pages ? options.pages->text() : QString());
}

// Passes the batch on to the console, and keeps the per-document account: the report's lines
// and the completion records that --skip-existing reads.
class Accountant : public IBatchObserver {
public:
    Accountant(ConsoleReporter& console, JsonReport* report, const ConvertOptions& options,
               const QStringList& documents, const QStringList& folders, const QList<int>& shown)
        : m_console(console), m_report(report), m_options(options), m_documents(documents),
          m_folders(folders), m_shown(shown), m_clocks(documents.size()) {}

    void showMessage(const QString& text, const FailureReason& cause) override {
        m_console.showMessage(text, cause);
    }
    void documentStarted(int index) override {
        {
            std::lock_guard lock(m_mutex);
            m_clocks[index].start();
        }
        // The pictures about to be written no longer match what the record says.
        removeCompletionRecord(m_folders[index], m_options.imageFormat);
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
        if (outcome.converted) {
            CompletionRecord record = thisConversion(m_documents[index], m_options);
            record.pageCount = outcome.pages;
            writeCompletionRecord(m_folders[index], record);
        }
        if (m_report)
            m_report->add(m_documents[index], m_folders[index],
                          outcome.converted ? JsonReport::Status::Converted
                                            : JsonReport::Status::Failed,
                          outcome.pages, outcome.pictures, seconds,
                          outcome.converted ? FailureReason() : outcome.reason);
        m_console.documentDone(m_shown[index], outcome);
    }

private:
    ConsoleReporter& m_console;
    JsonReport* m_report;
    const ConvertOptions& m_options;
    const QStringList& m_documents;
    const QStringList& m_folders;
    const QList<int>& m_shown;
    std::mutex m_mutex;
    QVector<QElapsedTimer> m_clocks;
};

} // namespace

int runCommandLineBatch(const ConvertOptions& options, const std::atomic<bool>& stop) {
    // LibreOffice starts while the documents are listed and sorted.
    const ContainerLimits machine = readContainerLimits();
    const JobsLimit memoryHolds = serversMemoryAllows(machine);
    const int jobs =
        std::min(options.jobs > 0 ? options.jobs : defaultJobs(machine).count, memoryHolds.count);
    if (options.jobs > jobs)
        std::fprintf(stderr,
                     "tessaly-convert: --jobs %d lowered to %d: %s holds %d "
                     "office servers of up to %llu GiB each.\n",
                     options.jobs, jobs, qPrintable(memoryHolds.source), jobs,
                     static_cast<unsigned long long>(kServerMemoryLimitBytes >> 30));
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

    // Folders are planned over the whole list, so that every shard agrees on them.
    const QStringList planned = planDocumentFolders(list.paths, list.subfolders);
    QStringList documents;
    QStringList relativeFolders;
    QStringList folders;
    for (qsizetype position = 0; position < list.paths.size(); ++position) {
        if (options.shard && !options.shard->takes(position))
            continue;
        documents << list.paths[position];
        relativeFolders << planned[position];
        folders << options.outputDir + QLatin1Char('/') + planned[position];
    }

    ConsoleReporter console(stderr, isatty(STDERR_FILENO) != 0, documents, folders,
                            options.verbosity);
    QList<bool> skipped(documents.size(), false);
    BatchRequest request;
    QList<int> shown; // the console's index of each document of the request
    QStringList runFolders;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        CompletionRecord earlier;
        if (options.skipExisting &&
            readCompletionRecord(folders[i], options.imageFormat, earlier) &&
            earlier.sameConversion(thisConversion(documents[i], options))) {
            skipped[i] = true;
            console.documentSkipped(static_cast<int>(i));
            if (report)
                report->add(documents[i], folders[i], JsonReport::Status::Skipped,
                            earlier.pageCount, 0, 0, {});
            continue;
        }
        request.documents << documents[i];
        request.folders << relativeFolders[i];
        runFolders << folders[i];
        shown << static_cast<int>(i);
    }

    request.outputDir = options.outputDir;
    request.imageFormat = options.imageFormat;
    request.imageSize = options.imageSize;
    request.quality = options.quality;
    if (options.pages)
        request.pageFilter = [pages = *options.pages](std::int32_t page) {
            return pages.contains(page);
        };
    request.officeJobs = jobs;
    request.drawingThreads = defaultDrawingThreads();
    request.biggestFirst = request.officeJobs > 1;
    request.reportInListOrder = false;

    Accountant accountant(console, report.get(), options, request.documents, runFolders, shown);
    const QList<DocumentOutcome> ran = runBatch(request, accountant, stop);

    QList<DocumentOutcome> outcomes(documents.size());
    for (qsizetype i = 0; i < ran.size(); ++i)
        outcomes[shown[i]] = ran[i];
    for (qsizetype i = 0; i < documents.size(); ++i)
        if (skipped[i])
            outcomes[i].converted = true;
    console.finish(outcomes, skipped, stop);
    return batchExitStatus(outcomes, skipped);
}
