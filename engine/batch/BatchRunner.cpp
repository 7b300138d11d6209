#include "engine/batch/BatchRunner.h"

#include "engine/batch/ExceptionFailure.h"

#include "common/LocalPath.h"
#include "engine/output/CompletionRecord.h"
#include "engine/output/DocumentFolder.h"
#include "engine/output/StableStorage.h"
#include "engine/pictures/LaidOutPictures.h"
#include "engine/pictures/PageExport.h"
#include "engine/pictures/WholeFileWriter.h"
#include "engine/session/WordSession.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <numeric>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// A file that cannot be examined counts as 0 bytes, so biggestFirst puts it at the end.
qint64 fileSize(const QString& path) {
    struct stat status {};
    return ::stat(encodeLocalPath(path).constData(), &status) == 0 ? status.st_size : 0;
}

class BatchRun {
public:
    BatchRun(const BatchRequest& request, IBatchObserver& observer, const std::atomic<bool>& stop)
        : m_request(request), m_observer(observer), m_stop(stop),
          m_count(static_cast<int>(request.documents.size())),
          m_documents(static_cast<std::size_t>(m_count)) {
        m_order.resize(static_cast<std::size_t>(m_count));
        std::iota(m_order.begin(), m_order.end(), 0);
        if (request.biggestFirst) {
            std::vector<qint64> sizes;
            for (const QString& document : request.documents)
                sizes.push_back(fileSize(document));
            // Equal sizes keep their list order: sizes 10, 50, 10 give the order 1, 0, 2.
            std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
                return sizes[static_cast<std::size_t>(a)] > sizes[static_cast<std::size_t>(b)];
            });
        }
        // Bounds the pages waiting in memory when drawing falls behind: one drawing thread allows
        // 3 of them, four allow 12.
        m_maxQueued = std::max(2, 3 * request.drawingThreads);
    }

    QList<DocumentOutcome> run() {
        // More offices than documents would idle: 8 jobs for 3 documents give 3 threads. An empty
        // batch still gives 1, as clamp needs an upper bound no lower than its lower one.
        const int officeThreads = std::clamp(m_request.officeJobs, 1, std::max(m_count, 1));
        std::vector<std::thread> drawers;
        for (int i = 0; i < m_request.drawingThreads; ++i)
            drawers.emplace_back([this] { drawPages(); });
        std::vector<std::thread> offices;
        for (int i = 1; i < officeThreads; ++i)
            offices.emplace_back([this] { convertDocuments(); });
        convertDocuments();
        for (std::thread& office : offices)
            office.join();
        {
            // Set only after every office has joined, since a drawing thread leaves once it sees
            // this with an empty queue. Taking the mutex keeps the change from falling between a
            // drawing thread's check and its sleep, where the notification would be lost.
            std::lock_guard lock(m_mutex);
            m_officesDone = true;
        }
        m_changed.notify_all();
        for (std::thread& drawer : drawers)
            drawer.join();
        reportLeftBehind();

        QList<DocumentOutcome> outcomes;
        for (const Document& document : m_documents) {
            DocumentOutcome outcome = document.outcome;
            if (!document.begun)
                outcome.fail(FailureReason::of(FailureKind::Stopped));
            outcomes << outcome;
        }
        return outcomes;
    }

private:
    struct Document {
        DocumentFolder folder;
        DocumentOutcome outcome;
        bool begun = false;
        bool officeDone = false;
        bool finished = false;
        // Pages submitted but not yet accounted for, whether queued or being drawn.
        int pagesInFlight = 0;
    };
    struct PageTask {
        int index;
        PageJob job;
    };

    bool stopped() const { return m_stop.load(std::memory_order_relaxed); }

    // One office thread: takes the next document, has Word hand its pages over, goes on.
    void convertDocuments() {
        int index = -1;
        // A laid-out document's pages, gathered until Word is through with it.
        QList<PageJob> gathered;
        CWordSession session(m_observer, &m_stop);
        session.setQuality(m_request.quality);
        session.setScale(m_request.scale);
        session.setEncoding(m_request.encoding);
        session.setDocumentTimeout(std::chrono::seconds(m_request.documentTimeoutSeconds));
        session.setPasswords(m_passwords);
        session.setMarkup(m_request.markup);
        if (m_request.pageFilter)
            session.setPageFilter(m_request.pageFilter);
        if (picturesAreGathered(m_request.layout, m_request.imageFormat))
            session.setPageSink([&](PageJob job) { gathered << std::move(job); });
        else if (m_request.drawingThreads > 0)
            session.setPageSink([&](PageJob job) { submit(index, std::move(job)); });
        else
            session.setPageObserver([&](std::int32_t page, std::int32_t count) {
                m_observer.pageWritten(index, page, count);
            });
        for (int slot; !stopped() && (slot = m_next++) < m_count;) {
            index = m_order[static_cast<std::size_t>(slot)];
            convertDocument(session, index, gathered);
            gathered.clear();
        }
    }

    // The record this conversion of the document leaves in its folder.
    CompletionRecord thisConversion(int index) const {
        CompletionRecord record = CompletionRecord::describe(
            m_request.documents[index], m_request.imageFormat, m_request.imageSize,
            m_request.quality, m_request.pagesAsked);
        record.scale = m_request.scale.text();
        record.markup = m_request.markup == Markup::None ? QString() : markupName(m_request.markup);
        record.layout = m_request.layout.text();
        record.encoding = encodingText(m_request.encoding);
        record.tessalyVersion = m_request.tessalyVersion;
        record.libreOfficeVersion = m_request.libreOfficeVersion;
        return record;
    }

    // The names of the pictures a conversion of `pages` pages writes, a picture per page.
    // Pictures written together (long pictures, sheets, a TIFF of every page) are named as they
    // were written (DocumentOutcome::files).
    QList<QByteArray> pictureNames(std::int32_t pages) const {
        QList<QByteArray> names;
        if (picturesAreGathered(m_request.layout, m_request.imageFormat))
            return names;
        for (std::int32_t page = 1; page <= pages; ++page)
            if (!m_request.pageFilter || m_request.pageFilter(page))
                names << QByteArray::number(page) + '.' + m_request.imageFormat.toUtf8();
        return names;
    }

    // Whether the folder holds the record of this very conversion, with every picture it
    // vouches for still there; its page count goes to `outcome`. A record whose pictures have
    // gone or changed is told in `outcome`. A record the system does not let be read fails the
    // folder: it may well vouch for the pictures, and is not taken for none.
    bool completedBefore(int index, DocumentFolder& folder, DocumentOutcome& outcome) const {
        if (!m_request.skipCompleted || !folder.open || folder.failure.isFailure())
            return false;
        const Result<std::optional<CompletionRecord>> read =
            readCompletionRecord(*folder.open, m_request.imageFormat, m_request.layout.fileStem());
        if (!read) {
            folder.failure = read.error();
            return false;
        }
        if (!*read || !(*read)->sameConversion(thisConversion(index)))
            return false;
        const CompletionRecord& earlier = **read;
        const Result<std::optional<PictureUnlikeRecord>> unlike =
            pictureUnlikeRecord(*folder.open, earlier, pictureNames(earlier.pageCount));
        if (!unlike) {
            folder.failure = unlike.error();
            return false;
        }
        if (*unlike) {
            outcome.pictureUnlikeRecord =
                folder.path + QLatin1Char('/') + decodeLocalPath((*unlike)->name);
            outcome.pictureMissing = (*unlike)->missing;
            return false;
        }
        outcome.pages = earlier.pageCount;
        return true;
    }

    void convertDocument(CWordSession& session, int index, QList<PageJob>& gathered) {
        Document& document = m_documents[static_cast<std::size_t>(index)];
        DocumentFolder folder;
        try {
            folder = claimDocumentFolder(m_request.outputDir, m_request.subfolders.value(index),
                                         m_request.documents[index], m_claims,
                                         [this] { return stopped(); });
        } catch (...) {
            folder.failure = failureOfCurrentException();
        }
        DocumentOutcome skipped;
        if (completedBefore(index, folder, skipped)) {
            {
                std::lock_guard lock(m_mutex);
                document.begun = true;
                document.folder = std::move(folder);
                document.outcome = skipped;
                document.outcome.converted = true;
                document.outcome.skipped = true;
                document.outcome.folder = document.folder.path;
                document.officeDone = true;
            }
            finish(index);
            return;
        }
        // The pictures about to be written no longer match what a record would say; what writes
        // of a killed run left goes (no other run writes here while the folder is held).
        if (!folder.failure.isFailure() && folder.open) {
            if (const Result<> removed = removeCompletionRecord(*folder.open, m_request.imageFormat,
                                                                m_request.layout.fileStem());
                !removed)
                folder.failure = removed.error();
        }
        if (!folder.failure.isFailure() && folder.open) {
            if (const Result<> removed = removeLeftTemporaries(*folder.open); !removed)
                folder.failure = removed.error();
        }
        auto pictures = folder.open ? folder.open : std::make_shared<OpenFolder>();
        if (folder.failure.isFailure()) {
            // Pages go nowhere: each one fails with the folder's reason.
            pictures = std::make_shared<OpenFolder>();
            pictures->path = folder.path;
            pictures->failure = folder.failure;
        }
        // The folder, with its lock, is the document's from here until finish().
        const QString folderPath = folder.path;
        const FailureReason folderFailure = folder.failure;
        {
            std::lock_guard lock(m_mutex);
            document.begun = true;
            document.folder = std::move(folder);
            document.outcome.converted = true;
            document.outcome.folder = folderPath;
            document.outcome.pictureUnlikeRecord = skipped.pictureUnlikeRecord;
            document.outcome.pictureMissing = skipped.pictureMissing;
        }
        m_observer.documentStarted(index);
        DocumentOutcome office;
        try {
            // A folder that cannot take pictures still lets the document run: every page then
            // tells the user that it could not be saved, and the folder's reason comes first.
            session.setOutputFolder(pictures);
            office = session.ConvertDocument(
                m_request.documents[index], folderPath + QLatin1Char('/'),
                QLatin1Char('.') + m_request.imageFormat, m_request.imageSize);
        } catch (...) {
            office.fail(failureOfCurrentException());
        }
        session.setOutputFolder(nullptr);
        if (picturesAreGathered(m_request.layout, m_request.imageFormat) && office.converted &&
            !stopped())
            layOut(index, gathered, office);
        pictures.reset();
        // Stopping kills the office servers, which fails the call in flight: a server that
        // ended, or could not start, did so because the batch was stopped. A reason of the
        // document's own (damaged, a picture that could not be written) stays.
        const bool endedByStop = office.reason.kind == FailureKind::ServerStopped ||
                                 office.reason.kind == FailureKind::CannotStartServer;
        if (!office.converted && stopped() && endedByStop)
            office.reason = FailureReason::of(FailureKind::Stopped);
        bool finished = false;
        {
            std::lock_guard lock(m_mutex);
            DocumentOutcome& outcome = document.outcome;
            if (folderFailure.isFailure())
                outcome.fail(folderFailure);
            outcome.pages = office.pages;
            outcome.pictures += office.pictures;
            outcome.files = office.files;
            outcome.openedWithPassword = office.openedWithPassword;
            if (!office.converted)
                outcome.fail(office.reason);
            document.officeDone = true;
            finished = document.pagesInFlight == 0;
        }
        if (finished)
            finish(index);
    }

    // Writes the document's long pictures or sheets from its gathered pages into `office`.
    void layOut(int index, const QList<PageJob>& gathered, DocumentOutcome& office) {
        try {
            const LaidOutPictures laid = writeLaidOutPictures(
                gathered, m_request.layout, m_request.imageFormat, m_observer,
                [&](const PageJob& job) {
                    m_observer.pageWritten(index, job.pageNumber, job.pageCount);
                });
            office.pictures = laid.pictures;
            office.files = laid.files;
            if (laid.failure.isFailure())
                office.fail(laid.failure);
        } catch (const std::bad_alloc&) {
            office.fail(FailureReason::because(FailureKind::Other, FailureCause::OutOfMemory));
        }
    }

    void submit(int index, PageJob job) {
        std::unique_lock lock(m_mutex);
        // Holds the office back while the queue is full. A stopped batch lets the page in even
        // then: it must be queued and counted down like the others, or its document would never
        // finish.
        m_changed.wait(lock, [&] { return m_queue.size() < m_maxQueued || stopped(); });
        ++m_documents[static_cast<std::size_t>(index)].pagesInFlight;
        m_queue.push_back({index, std::move(job)});
        lock.unlock();
        // Offices and drawing threads wait on the same condition, so waking just one could pick a
        // thread that cannot go on.
        m_changed.notify_all();
    }

    // One drawing thread: draws and writes pages until the offices are done and nothing is left.
    void drawPages() {
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_officesDone; });
            if (m_queue.empty())
                return;
            PageTask task = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            m_changed.notify_all();

            FailureReason failure;
            if (stopped()) {
                failure = FailureReason::of(FailureKind::Stopped);
            } else {
                try {
                    failure = exportPage(task.job, m_observer);
                } catch (...) {
                    failure = failureOfCurrentException();
                }
            }
            bool finished = false;
            {
                std::lock_guard guard(m_mutex);
                Document& document = m_documents[static_cast<std::size_t>(task.index)];
                if (failure.isFailure())
                    document.outcome.fail(failure);
                if (pictureWritten(failure))
                    ++document.outcome.pictures;
                finished = --document.pagesInFlight == 0 && document.officeDone;
            }
            if (pictureWritten(failure))
                m_observer.pageWritten(task.index, task.job.pageNumber, task.job.pageCount);
            if (finished)
                finish(task.index);
        }
    }

    // Every picture of the document is written: clean up its folder and report it.
    void finish(int index) {
        DocumentOutcome outcome;
        DocumentFolder folder;
        {
            std::lock_guard lock(m_mutex);
            Document& document = m_documents[static_cast<std::size_t>(index)];
            outcome = document.outcome;
            folder = std::move(document.folder);
        }
        try {
            if (!outcome.skipped) {
                FailureReason cleaned = finishDocumentFolder(folder, outcome, m_request.imageFormat,
                                                             m_request.layout.fileStem());
                // The folders this batch made on the way are entries that must last too.
                if (!cleaned.isFailure() && outcome.converted)
                    if (const Result<> synced = syncFoldersMadeOnTheWay(folder, m_claims); !synced)
                        cleaned = synced.error();
                if (!cleaned.isFailure() && outcome.converted && folder.open) {
                    CompletionRecord record = thisConversion(index);
                    record.pageCount = outcome.pages;
                    for (const QByteArray& name : pictureNames(outcome.pages))
                        record.pictures << RecordedPicture{name, 0};
                    for (const QString& name : outcome.files)
                        record.pictures << RecordedPicture{encodeLocalPath(name), 0};
                    if (const Result<> written = writeCompletionRecord(*folder.open, record);
                        !written)
                        cleaned = written.error();
                }
                if (cleaned.isFailure()) {
                    outcome.fail(cleaned);
                    std::lock_guard lock(m_mutex);
                    m_documents[static_cast<std::size_t>(index)].outcome = outcome;
                }
            }
        } catch (...) {
            // Without its clean-up and record the document is not converted, whatever its
            // pictures.
            outcome.fail(failureOfCurrentException());
            std::lock_guard lock(m_mutex);
            m_documents[static_cast<std::size_t>(index)].outcome = outcome;
        }
        // Other runs may have the folder from here on.
        folder = DocumentFolder();
        std::lock_guard reporting(m_reportMutex);
        m_documents[static_cast<std::size_t>(index)].finished = true;
        if (!m_request.reportInListOrder) {
            m_observer.documentDone(index, outcome);
            return;
        }
        // Report every finished document that no earlier unreported one holds back.
        while (m_nextToReport < m_count) {
            Document& next = m_documents[static_cast<std::size_t>(m_nextToReport)];
            if (!next.finished)
                break;
            DocumentOutcome reported;
            {
                std::lock_guard lock(m_mutex);
                reported = next.outcome;
            }
            m_observer.documentDone(m_nextToReport, reported);
            ++m_nextToReport;
        }
    }

    // A stopped batch may have finished documents behind one it never began: they are reported
    // too, still in list order.
    void reportLeftBehind() {
        if (!m_request.reportInListOrder)
            return;
        std::lock_guard reporting(m_reportMutex);
        // With biggestFirst, document 2 may be finished while 1 never began: finish stopped at 1,
        // and this loop passes over it to report 2. The batch's threads have joined, so the
        // outcomes are read without m_mutex.
        for (; m_nextToReport < m_count; ++m_nextToReport) {
            const Document& document = m_documents[static_cast<std::size_t>(m_nextToReport)];
            if (document.finished)
                m_observer.documentDone(m_nextToReport, document.outcome);
        }
    }

    const BatchRequest& m_request;
    IBatchObserver& m_observer;
    const std::atomic<bool>& m_stop;
    const int m_count;
    FolderClaims m_claims;
    // Shared by the office threads: a password the user gives for all documents serves each.
    const std::shared_ptr<DocumentPasswords> m_passwords =
        std::make_shared<DocumentPasswords>(m_request.passwords);
    std::vector<int> m_order;
    // Next position in m_order, not a document's index.
    std::atomic<int> m_next{0};

    std::mutex m_mutex; // guards the documents' states, the queue and m_officesDone
    std::condition_variable m_changed;
    std::vector<Document> m_documents;
    std::deque<PageTask> m_queue;
    std::size_t m_maxQueued = 2;
    bool m_officesDone = false;

    std::mutex m_reportMutex; // keeps reports in order and one at a time
    int m_nextToReport = 0;
};

} // namespace

QList<DocumentOutcome> runBatch(const BatchRequest& request, IBatchObserver& observer,
                                const std::atomic<bool>& stop) {
    return BatchRun(request, observer, stop).run();
}
