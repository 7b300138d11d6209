#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QPDF;

// The pages of the PDF that LibreOffice exported, each handed out alone as a PDF of its own.
namespace office::server {

class PdfPages {
public:
    // The pages, or Damaged with qpdf's words when the file is not a PDF that can be read.
    static Result<std::unique_ptr<PdfPages>> open(const QString& path);
    ~PdfPages();

    int count() const { return m_count; }
    // Whether page 1 is wider than tall as shown, its /Rotate taken into account.
    bool firstPageIsLandscape() const;
    // Page `number` (from 1) as a complete one-page PDF, or Damaged with what went wrong.
    Result<QByteArray> singlePage(int number) const;

private:
    explicit PdfPages(std::unique_ptr<QPDF> pdf);

    std::unique_ptr<QPDF> m_pdf;
    int m_count = 0;
};

} // namespace office::server
