// Time per page for drawing a one-page PDF and encoding the picture, for every size and format,
// beside what Qt alone takes for the same steps:
//   pdf render   Qt PDF's render of the page (transparent ARGB32), nothing else
//   page render  renderPagePicture: loading the bytes, Qt PDF's render, laying it over white
//   qt encode    Qt's image writer with default settings, into memory
//   encode       encodePicture, into memory
//   save         writePicture: encodePicture into a file
// Each is the median over the repetitions, wall time with the thread's CPU time in brackets
// (on a busy machine the CPU time is the steadier of the two). Then two threads render at once,
// to show whether drawing runs in parallel.
// Usage: bench_page_export PAGE.pdf [repetitions]
#include "engine/pictures/PageRenderer.h"
#include "engine/pictures/PictureEncoder.h"
#include "engine/pictures/PictureSize.h"
#include "engine/pictures/PictureWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    double wall;
    double cpu;
};

Timing timed(int repetitions, const std::function<void()>& step) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = Clock::now();
        const double cpuStart = threadCpuMilliseconds();
        step();
        cpu.push_back(threadCpuMilliseconds() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return {median(wall), median(cpu)};
}

void qtEncode(const QImage& picture, const QByteArray& format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(picture))
        std::fprintf(stderr, "Qt could not encode %s\n", format.constData());
}

void encode(const QImage& picture, const QByteArray& format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!encodePicture(picture, format, buffer))
        std::fprintf(stderr, "could not encode %s\n", format.constData());
}

std::string cell(Timing timing) {
    char text[32];
    std::snprintf(text, sizeof text, "%6.1f (%5.1f)", timing.wall, timing.cpu);
    return text;
}

// Wall time of `rounds` renders on one thread, then of `rounds` renders on each of two threads.
void compareThreads(const QByteArray& pdf, QSize size, int rounds) {
    const auto renderRounds = [&] {
        for (int i = 0; i < rounds; ++i)
            renderPageOnTransparent(pdf, size);
    };
    auto start = Clock::now();
    renderRounds();
    renderRounds();
    const double oneThread =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    start = Clock::now();
    std::thread other(renderRounds);
    renderRounds();
    other.join();
    const double twoThreads =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("\n%d medium renders: one thread %.0f ms, two threads %.0f ms (%.2fx)\n",
                2 * rounds, oneThread, twoThreads, oneThread / twoThreads);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PAGE.pdf [repetitions]\n", argv[0]);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const QByteArray pdf = file.readAll();
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir out;

    std::printf("milliseconds per page, median of %d: wall (thread CPU)\n", repetitions);
    std::printf("%-7s %-6s %15s %15s %15s %15s %15s\n", "size", "format", "pdf render",
                "page render", "qt encode", "encode", "save");
    const char* sizeNames[] = {"", "large", "medium", "small"};
    for (int sizeChoice = 1; sizeChoice <= 3; ++sizeChoice) {
        const QSize size = pictureSize(sizeChoice, 0);
        const Timing pdfOnly = timed(repetitions, [&] { renderPageOnTransparent(pdf, size); });
        const Timing page = timed(repetitions, [&] { renderPagePicture(pdf, size); });
        const QImage picture = renderPagePicture(pdf, size);
        for (const QByteArray format : {"jpg", "png", "bmp"}) {
            const Timing qt = timed(repetitions, [&] { qtEncode(picture, format); });
            const Timing ours = timed(repetitions, [&] { encode(picture, format); });
            const QString fileName =
                out.filePath(QStringLiteral("1.") + QString::fromLatin1(format));
            const Timing save = timed(repetitions, [&] {
                if (!writePicture(picture, fileName))
                    std::fprintf(stderr, "save failed\n");
            });
            std::printf("%-7s %-6s %15s %15s %15s %15s %15s\n", sizeNames[sizeChoice],
                        format.constData(), cell(pdfOnly).c_str(), cell(page).c_str(),
                        cell(qt).c_str(), cell(ours).c_str(), cell(save).c_str());
        }
    }
    compareThreads(pdf, pictureSize(2, 0), repetitions);
    return 0;
}
