#include "ParallelBatch.h"

#include "DocumentOutput.h"
#include "OfficeServer.h"
#include "WordSession.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// The order in which documents are handed to the threads. With several threads the biggest
// files go first, so that small documents fill the gaps at the end instead of one long document
// running alone after the others are done.
std::vector<int> dispatchOrder(const QStringList& documents, int threads) {
    std::vector<int> order(static_cast<std::size_t>(documents.size()));
    std::iota(order.begin(), order.end(), 0);
    if (threads > 1) {
        std::vector<qint64> sizes;
        for (const QString& document : documents)
            sizes.push_back(QFileInfo(document).size());
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return sizes[static_cast<std::size_t>(a)] > sizes[static_cast<std::size_t>(b)];
        });
    }
    return order;
}

} // namespace

QList<bool> runParallelBatch(const ConvertOptions& options, IBatchObserver& observer,
                             const std::atomic<bool>& stop) {
    const int count = static_cast<int>(options.documents.size());
    // One slot per document, each written by the one thread that converts that document.
    std::vector<char> converted(static_cast<std::size_t>(count), 0);
    const int threads = std::clamp(options.jobs, 1, std::max(count, 1));
    const std::vector<int> order = dispatchOrder(options.documents, threads);
    std::atomic<int> next{0};

    const auto work = [&] {
        int index = -1;
        CWordSession session(observer, &stop);
        session.setPageObserver(
            [&](std::int32_t page, std::int32_t pages) { observer.pageDone(index, page, pages); });
        for (int slot; !stop && (slot = next++) < count;) {
            index = order[static_cast<std::size_t>(slot)];
            observer.documentStarted(index, options.documents[index]);
            const bool ok =
                convertBatchDocument(session, options.documents[index], options.outputDir,
                                     options.imageFormat, options.imageSize);
            converted[static_cast<std::size_t>(index)] = ok;
            observer.documentDone(index, ok);
        }
        office::endThreadOfficeServer();
    };

    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    return QList<bool>(converted.begin(), converted.end());
}
