/*
 * Runs one command-line conversion from the parsed options to the exit status. It settles how many
 * office servers to run and starts them, gathers the documents, keeps those of its shard and hands
 * them to runBatch. The Accountant receives the batch's events on the conversion threads and
 * passes them to the console and the optional report. The caller's stop flag is shared: a lost
 * report line sets it too, so the end of the run must tell the two causes apart.
 */
#include "cli/CommandLineBatch.h"

#include "cli/BatchRequestFromOptions.h"
#include "cli/ConsoleReporter.h"
#include "cli/ExitStatus.h"
#include "cli/JsonReport.h"
#include "cli/WritableTemporaryFolder.h"
#include "common/LocalPath.h"
#include "engine/batch/BatchRunner.h"
#include "engine/batch/EngineMessages.h"
#include "engine/batch/MachineCapacity.h"
#include "engine/session/WordSession.h"
#include "office/client/ProgramVersions.h"
#include "office/client/ServerKeeper.h"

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
    // Keeps references to the caller's lists and flag, which must outlive the batch and keep their
    // order, because events name documents by position. One clock per document is made here, and
    // the list is not resized later.
    Accountant(ConsoleReporter& console, JsonReport* report, const QStringList& documents,
               const QList<int>& shown, const office::ServerKeeper& servers,
               std::atomic<bool>& stop)
        : m_console(console), m_report(report), m_documents(documents), m_shown(shown),
          m_servers(servers), m_stop(stop), m_clocks(documents.size()) {}

    void showMessage(const QString& text, const FailureReason& cause) override {
        m_console.showMessage(engine_messages::inEnglish(text), cause);
    }
    // The index counts the request's documents; m_shown turns it into the console's. The lock
    // covers the clock alone and is released before the console is called.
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
            // A document that ends without having been started has no valid clock and is reported
            // with 0 seconds.
            seconds = m_clocks[index].isValid() ? m_clocks[index].nsecsElapsed() / 1e9 : 0;
        }
        announceNotices();
        m_console.documentDone(m_shown[index], outcome);
        if (!m_report)
            return;
        // Skipped is tested first, so an outcome marked both skipped and converted is reported as
        // skipped. A reason goes in only when the document was not converted.
        const Result<> written = m_report->add(m_documents[index], outcome.folder,
                                               outcome.skipped     ? JsonReport::Status::Skipped
                                               : outcome.converted ? JsonReport::Status::Converted
                                                                   : JsonReport::Status::Failed,
                                               outcome.pages, outcome.pictures, seconds,
                                               outcome.converted ? FailureReason() : outcome.reason,
                                               outcome.files, outcome.openedWithPassword);
        if (written)
            return;
        // Several threads can fail to write at about the same time. Only the first failure is kept
        // and shown; later ones return here.
        std::lock_guard lock(m_mutex);
        if (m_reportFailure.isFailure())
            return;
        m_reportFailure = written.error();
        m_console.showMessage(written.error().english());
        m_stop = true;
    }

    // What the office servers said of weaker protection and was not said yet: once on standard
    // error and once in the report.
    void announceNotices() {
        const QStringList notices = m_servers.notices();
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

    FailureReason reportFailure() {
        std::lock_guard lock(m_mutex);
        return m_reportFailure;
    }

private:
    ConsoleReporter& m_console;
    // Not owned; null when no report was asked for.
    JsonReport* m_report;
    const QStringList& m_documents;
    const QList<int>& m_shown;
    const office::ServerKeeper& m_servers;
    std::atomic<bool>& m_stop;
    // Guards the clocks, the first report failure and the count of notices said.
    std::mutex m_mutex;
    QVector<QElapsedTimer> m_clocks;
    FailureReason m_reportFailure;
    int m_noticesSaid = 0;
};

} // namespace

int runCommandLineBatch(const ConvertOptions& options, office::ServerKeeper& servers,
                        std::atomic<bool>& stop, int stoppedFd) {
    // Checked first, so an unusable temporary folder ends the run before any office server is
    // started.
    if (const QString problem = temporaryFolderProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "tessaly-convert: %s\n", qPrintable(problem));
        return kExitUsage;
    }
    // LibreOffice starts while the documents are listed and sorted.
    const ContainerLimits machine = readContainerLimits();
    const JobsLimit memoryHolds = serversMemoryAllows(machine, options.serverMemoryBytes);
    // The memory limit caps both the number asked for and the default: --jobs 8 on a machine that
    // holds 3 servers gives 3. The message below appears only when an explicit number was lowered.
    const int jobs = std::min(
        options.jobs > 0 ? options.jobs : defaultJobs(machine, options.serverMemoryBytes).count,
        memoryHolds.count);
    if (options.jobs > jobs)
        std::fprintf(stderr,
                     "tessaly-convert: --jobs %d lowered to %d: %s holds %d "
                     "office servers of %llu MiB each (--server-memory).\n",
                     options.jobs, jobs, qPrintable(memoryHolds.source), jobs,
                     static_cast<unsigned long long>(options.serverMemoryBytes >> 20));
    servers.warmUp(jobs);
    const Result<DocumentList> gathered = gatherDocuments(options.sources, stoppedFd);
    if (!gathered) {
        // A stop request during the search ends the run without an error message.
        if (gathered.error().kind == FailureKind::Stopped)
            return 1;
        std::fprintf(stderr, "tessaly-convert: %s\n", qPrintable(gathered.error().english()));
        return 2;
    }
    const DocumentList& list = *gathered;
    std::unique_ptr<JsonReport> report;
    if (!options.report.isEmpty()) {
        // Opened before any conversion, so a report that cannot be opened ends the run before
        // documents are worked on.
        Result<std::unique_ptr<JsonReport>> opened = JsonReport::open(options.report);
        if (!opened) {
            std::fprintf(stderr, "tessaly-convert: %s\n", qPrintable(opened.error().english()));
            return 2;
        }
        report = std::move(*opened);
    }

    // Each document's folder depends only on the document and on what the folders already hold
    // (claimDocumentFolder), so every shard and every later run agrees on it whatever the list.
    BatchRequest request = batchRequestFor(options);
    QList<int> shown; // the console's index of each document of the request
    for (qsizetype position = 0; position < list.paths.size(); ++position) {
        // The shard is asked about the position in the whole list, not among the documents already
        // taken, so that all shards number the same list alike.
        if (options.shard && !options.shard->takes(position))
            continue;
        // Read before the document is appended, so it is that document's index in the request: a
        // shard that takes positions 1 and 3 gets 0 and 1.
        shown << static_cast<int>(request.documents.size());
        request.documents << list.paths[position];
        request.subfolders << list.subfolders[position];
    }
    // What a search could not look into fails as an entry of its own, after the documents.
    QStringList shownDocuments = request.documents;
    // Added to the console's list only; request.documents stays as it is, so runBatch is not given
    // these entries.
    for (const DocumentList::Unsearched& entry : list.unsearched)
        shownDocuments << entry.path;
    ConsoleReporter console(stderr, isatty(STDERR_FILENO) != 0, shownDocuments, options.verbosity);
    bool accountFailed = false;
    const auto account = [&](const Result<>& written) {
        if (written)
            return;
        accountFailed = true;
        console.showMessage(written.error().english());
    };
    QList<DocumentOutcome> unsearched;
    for (const DocumentList::Unsearched& entry : list.unsearched) {
        DocumentOutcome failed;
        failed.fail(entry.reason);
        // Continues the numbering after the documents, matching shownDocuments: with five
        // documents the first unsearched entry is 5 and the next 6.
        console.documentDone(static_cast<int>(request.documents.size() + unsearched.size()),
                             failed);
        if (report)
            account(
                report->add(entry.path, {}, JsonReport::Status::Failed, 0, 0, 0, failed.reason));
        unsearched << failed;
    }

    request.officeJobs = jobs;
    request.drawingThreads = defaultDrawingThreads();
    // With a single job the order would not shorten the run, so the request asks for this only
    // when several work side by side.
    request.biggestFirst = request.officeJobs > 1;
    request.reportInListOrder = false;

    Accountant accountant(console, report.get(), request.documents, shown, servers, stop);
    QList<DocumentOutcome> outcomes = runBatch(request, accountant, stop);
    // Catches notices that arrived after the last document was reported, and must come before the
    // report is closed.
    accountant.announceNotices();
    const bool reportLost = accountant.reportFailure().isFailure();
    if (report)
        account(report->close());
    // Appended last, so the outcomes line up with the console's list of documents and unsearched
    // entries.
    outcomes << unsearched;
    // A lost report line also sets stop; excluding it keeps the console from treating that as a
    // stop request.
    console.finish(outcomes, stop && !reportLost);
    QList<bool> skipped;
    for (const DocumentOutcome& outcome : outcomes)
        skipped << outcome.skipped;
    const ExitStatus status = batchExitStatus(outcomes, skipped);
    // An account that could not be written leaves the run unaccounted for, whatever converted.
    if (status == kExitConverted && (reportLost || accountFailed))
        return kExitSomeFailed;
    return status;
}
