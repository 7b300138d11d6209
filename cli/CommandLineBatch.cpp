#include "CommandLineBatch.h"

#include "BatchRunner.h"
#include "CompletionRecord.h"
#include "ConsoleReporter.h"
#include "DocumentFolder.h"
#include "ExitStatus.h"
#include "JsonReport.h"
#include "LocalPath.h"
#include "MachineCapacity.h"
#include "OfficeServer.h"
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
        account(removeCompletionRecord(m_folders[index], m_options.imageFormat));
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
        announceNotices();
        if (outcome.converted) {
            CompletionRecord record = thisConversion(m_documents[index], m_options);
            record.pageCount = outcome.pages;
            account(writeCompletionRecord(m_folders[index], record));
        }
        if (m_report)
            account(m_report->add(m_documents[index], m_folders[index],
                                  outcome.converted ? JsonReport::Status::Converted
                                                    : JsonReport::Status::Failed,
                                  outcome.pages, outcome.pictures, seconds,
                                  outcome.converted ? FailureReason() : outcome.reason));
        m_console.documentDone(m_shown[index], outcome);
    }

    // Whether a record or a report line could not be written: the run then ends with status 1.
    bool accountFailed() const { return m_accountFailed; }

    // What the office servers said of weaker protection and was not said yet: once on standard
    // error and once in the report.
    void announceNotices() {
        const QStringList notices = office::officeServerNotices();
        QStringList fresh;
        {
            std::lock_guard lock(m_mutex);
            fresh = notices.mid(m_noticesSaid);
            m_noticesSaid = static_cast<int>(notices.size());
        }
        for (const QString& notice : fresh) {
            m_console.showMessage(notice);
            if (m_report)
                m_report->addNotice(notice);
        }
    }

private:
    void account(const Result<>& written) {
        if (written)
            return;
        m_accountFailed = true;
        m_console.showMessage(written.error().english());
    }

    ConsoleReporter& m_console;
    JsonReport* m_report;
    const ConvertOptions& m_options;
    const QStringList& m_documents;
    const QStringList& m_folders;
    const QList<int>& m_shown;
    std::mutex m_mutex;
    QVector<QElapsedTimer> m_clocks;
    std::atomic<bool> m_accountFailed{false};
    int m_noticesSaid = 0;
};

} // namespace

int runCommandLineBatch(const ConvertOptions& options, const std::atomic<bool>& stop,
                        int stoppedFd) {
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
    const Result<DocumentList> gathered = gatherDocuments(options.sources, stoppedFd);
    if (!gathered) {
        if (gathered.error().kind == FailureKind::Stopped)
            return 1;
        std::fprintf(stderr, "tessaly-convert: %s\n", qPrintable(gathered.error().english()));
        return 2;
    }
    const DocumentList& list = *gathered;
    std::unique_ptr<JsonReport> report;
    if (!options.report.isEmpty()) {
        Result<std::unique_ptr<JsonReport>> opened = JsonReport::open(options.report);
        if (!opened) {
            std::fprintf(stderr, "tessaly-convert: %s\n", qPrintable(opened.error().english()));
            return 2;
        }
        report = std::move(*opened);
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
    // What a search could not look into fails as an entry of its own, after the documents.
    const qsizetype found = documents.size();
    for (const DocumentList::Unsearched& entry : list.unsearched) {
        documents << entry.path;
        folders << QString();
    }

    ConsoleReporter console(stderr, isatty(STDERR_FILENO) != 0, documents, folders,
                            options.verbosity);
    bool accountFailed = false;
    const auto account = [&](const Result<>& written) {
        if (written)
            return;
        accountFailed = true;
        console.showMessage(written.error().english());
    };
    QList<bool> skipped(documents.size(), false);
    QList<DocumentOutcome> outcomes(documents.size());
    for (qsizetype i = found; i < documents.size(); ++i) {
        DocumentOutcome& failed = outcomes[i];
        failed.fail(list.unsearched[i - found].reason);
        console.documentDone(static_cast<int>(i), failed);
        if (report)
            account(
                report->add(documents[i], {}, JsonReport::Status::Failed, 0, 0, 0, failed.reason));
    }
    BatchRequest request;
    QList<int> shown; // the console's index of each document of the request
    QStringList runFolders;
    for (qsizetype i = 0; i < found; ++i) {
        std::optional<CompletionRecord> earlier;
        if (options.skipExisting &&
            (earlier = readCompletionRecord(folders[i], options.imageFormat)) &&
            earlier->sameConversion(thisConversion(documents[i], options))) {
            skipped[i] = true;
            console.documentSkipped(static_cast<int>(i));
            if (report)
                account(report->add(documents[i], folders[i], JsonReport::Status::Skipped,
                                    earlier->pageCount, 0, 0, {}));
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

    for (qsizetype i = 0; i < ran.size(); ++i)
        outcomes[shown[i]] = ran[i];
    for (qsizetype i = 0; i < documents.size(); ++i)
        if (skipped[i])
            outcomes[i].converted = true;
    accountant.announceNotices();
    if (report)
        account(report->close());
    console.finish(outcomes, skipped, stop);
    const ExitStatus status = batchExitStatus(outcomes, skipped);
    // An account that could not be written leaves the run unaccounted for, whatever converted.
    if (status == kExitConverted && (accountFailed || accountant.accountFailed()))
        return kExitSomeFailed;
    return status;
}
