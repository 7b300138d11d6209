/*
 * Opens a PDF with qpdf and cuts single pages out of it as PDFs held in memory. open builds the
 * one QPDF object that the later calls take their pages from. qpdf reports trouble by throwing,
 * and the methods here catch that: open and singlePage turn it into a Damaged failure,
 * firstPageIsLandscape into false.
 */
#include "office/server/PdfPages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <exception>

namespace office::server {

namespace {

// The pages cannot be had: qpdf's or the server's words, shown as given.
tl::unexpected<FailureReason> unreadable(const QString& words) {
    return Failed(FailureReason::of(FailureKind::Damaged, {}, words));
}

} // namespace

// Listing the pages can throw on a broken page tree, so open constructs the object inside its try
// block.
PdfPages::PdfPages(std::unique_ptr<QPDF> pdf) : m_pdf(std::move(pdf)) {
    m_count = static_cast<int>(QPDFPageDocumentHelper(*m_pdf).getAllPages().size());
}

// Defined here because the header only declares QPDF, and unique_ptr needs the complete type to
// delete it.
PdfPages::~PdfPages() = default;

Result<std::unique_ptr<PdfPages>> PdfPages::open(const QString& path) {
    try {
        auto pdf = std::make_unique<QPDF>();
        pdf->setSuppressWarnings(true);
        pdf->processFile(path.toLocal8Bit().constData());
        return std::unique_ptr<PdfPages>(new PdfPages(std::move(pdf)));
    } catch (const std::exception& e) {
        return unreadable(QString::fromLocal8Bit(e.what()));
    }
}

bool PdfPages::firstPageIsLandscape() const {
    try {
        auto pages = QPDFPageDocumentHelper(*m_pdf).getAllPages();
        if (pages.empty())
            return false;
        QPDFPageObjectHelper& page = pages.front();
        const QPDFObjectHandle::Rectangle box = page.getMediaBox(true).getArrayAsRectangle();
        const double width = std::abs(box.urx - box.llx);
        const double height = std::abs(box.ury - box.lly);
        // Looked up through the page's parents too, since /Rotate may be inherited.
        QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
        const long long turn = rotate.isInteger() ? rotate.getIntValue() : 0;
        // Brings negative turns into range: -90 gives -90, then 90, and 270 gives 90 as well,
        // while 180 gives 0.
        const bool quarterTurn = ((turn % 180) + 180) % 180 == 90;
        // A quarter turn swaps the sides: 595 by 842 turned by 90 is shown as landscape. A square
        // page is not.
        return quarterTurn ? height > width : width > height;
    } catch (const std::exception&) {
        return false;
    }
}

Result<QByteArray> PdfPages::singlePage(int number) const {
    try {
        auto pages = QPDFPageDocumentHelper(*m_pdf).getAllPages();
        if (number < 1 || number > static_cast<int>(pages.size()))
            return unreadable(QStringLiteral("page %1 does not exist").arg(number));
        QPDF single;
        single.emptyPDF();
        // Stream data of the copied page may be fetched from m_pdf only during write, so m_pdf has
        // to live until then.
        QPDFPageDocumentHelper(single).addPage(pages[static_cast<size_t>(number - 1)], false);
        QPDFWriter writer(single);
        writer.setOutputMemory();
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        // QByteArray copies the bytes, so the result outlives qpdf's buffer.
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                          static_cast<qsizetype>(buffer->getSize()));
    } catch (const std::exception& e) {
        return unreadable(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace office::server
