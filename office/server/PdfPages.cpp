#include "office/server/PdfPages.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cmath>
#include <exception>

namespace office::server {

PdfPages::PdfPages(std::unique_ptr<QPDF> pdf) : m_pdf(std::move(pdf)) {
    m_count = static_cast<int>(QPDFPageDocumentHelper(*m_pdf).getAllPages().size());
}

PdfPages::~PdfPages() = default;

std::unique_ptr<PdfPages> PdfPages::open(const QString& path, QString& error) {
    try {
        auto pdf = std::make_unique<QPDF>();
        pdf->setSuppressWarnings(true);
        pdf->processFile(path.toLocal8Bit().constData());
        return std::unique_ptr<PdfPages>(new PdfPages(std::move(pdf)));
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
        return nullptr;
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
        QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
        const long long turn = rotate.isInteger() ? rotate.getIntValue() : 0;
        const bool quarterTurn = ((turn % 180) + 180) % 180 == 90;
        return quarterTurn ? height > width : width > height;
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray PdfPages::singlePage(int number, QString& error) const {
    try {
        auto pages = QPDFPageDocumentHelper(*m_pdf).getAllPages();
        if (number < 1 || number > static_cast<int>(pages.size())) {
            error = QStringLiteral("page %1 does not exist").arg(number);
            return {};
        }
        QPDF single;
        single.emptyPDF();
        QPDFPageDocumentHelper(single).addPage(pages[static_cast<size_t>(number - 1)], false);
        QPDFWriter writer(single);
        writer.setOutputMemory();
        writer.write();
        std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                          static_cast<qsizetype>(buffer->getSize()));
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
        return {};
    }
}

} // namespace office::server
