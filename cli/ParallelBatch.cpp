#include "ParallelBatch.h"

#include "DocumentOutput.h"
#include "OfficeServer.h"
#include "WordSession.h"

#include <algorithm>
#include <thread>
#include <vector>

QList<bool> runParallelBatch(const ConvertOptions& options, IBatchObserver& observer,
                             const std::atomic<bool>& stop) {
    const int count = static_cast<int>(options.documents.size());
    // One slot per document, each written by the one thread that converts that document.
    std::vector<char> converted(static_cast<std::size_t>(count), 0);
    std::atomic<int> next{0};

    const auto work = [&] {
        int index = -1;
        CWordSession session(observer, &stop);
        session.setPageObserver(
            [&](std::int32_t page, std::int32_t pages) { observer.pageDone(index, page, pages); });
        while (!stop && (index = next++) < count) {
            observer.documentStarted(index, options.documents[index]);
            const bool ok =
                convertBatchDocument(session, options.documents[index], options.outputDir,
                                     options.imageFormat, options.imageSize);
            converted[static_cast<std::size_t>(index)] = ok;
            observer.documentDone(index, ok);
        }
        office::endThreadOfficeServer();
    };

    const int threads = std::clamp(options.jobs, 1, std::max(count, 1));
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    return QList<bool>(converted.begin(), converted.end());
}
