// Time per page for drawing a one-page PDF and writing the picture, for every size and format.
// Usage: bench_page_export PAGE.pdf [repetitions]
#include "PageRenderer.h"
#include "PictureSize.h"
#include "PictureWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

    std::printf("%-7s %-6s %12s %12s %12s\n", "size", "format", "render ms", "encode ms",
                "total ms");
    const char* sizeNames[] = {"", "large", "medium", "small"};
    for (int sizeChoice = 1; sizeChoice <= 3; ++sizeChoice) {
        for (const char* format : {"jpg", "png", "bmp"}) {
            std::vector<double> render;
            std::vector<double> encode;
            for (int i = 0; i < repetitions; ++i) {
                const auto start = Clock::now();
                const QImage picture = renderPagePicture(pdf, pictureSize(sizeChoice, 0));
                render.push_back(millisecondsSince(start));
                const auto saveStart = Clock::now();
                if (!savePicture(picture, out.filePath(QStringLiteral("1.") + format)))
                    std::fprintf(stderr, "save failed\n");
                encode.push_back(millisecondsSince(saveStart));
            }
            std::printf("%-7s %-6s %12.1f %12.1f %12.1f\n", sizeNames[sizeChoice], format,
                        median(render), median(encode), median(render) + median(encode));
        }
    }
    return 0;
}
