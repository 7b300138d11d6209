#pragma once

#include <QString>

#include <cstdint>

// What the terminal's progress line shows of a batch.
struct ProgressFigures {
    int documentsDone = 0; // converted, failed or skipped
    int documentsSkipped = 0;
    int documents = 0;
    std::int64_t pagesWritten = 0;
    std::int64_t elapsedMs = 0;
    QString current; // what is being converted now, e.g. "report.docx page 3/7"; may be empty
};

// "[#####.......] 12/40  0.8 docs/s  6.1 pages/s  ETA 0:35  0:15  report.docx page 3/7",
// cut to `width` columns. The rates count only documents converted in this run (skipped ones
// take no time), and the time left assumes the documents still to come take as long as those
// done so far.
QString progressLine(const ProgressFigures& figures, int width);

// Minutes and seconds, or hours, minutes and seconds: "0:07", "12:34", "2:05:09".
QString clockText(std::int64_t seconds);
