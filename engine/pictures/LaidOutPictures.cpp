#include "engine/pictures/LaidOutPictures.h"

#include "common/LocalPath.h"
#include "engine/batch/ConversionNotifier.h"
#include "engine/batch/EngineMessages.h"
#include "engine/pictures/PageDrawing.h"
#include "engine/pictures/PageNumberGlyphs.h"
#include "engine/pictures/PageRenderer.h"
#include "engine/pictures/PictureLimits.h"
#include "engine/pictures/PictureStream.h"
#include "engine/pictures/PlacedPage.h"
#include "engine/pictures/TiffWriter.h"
#include "engine/pictures/WholeFileWriter.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace {

QImage greyRows(int width, int height) {
    QImage rows(width, height, QImage::Format_RGB32);
    if (!rows.isNull())
        rows.fill(kGapColour);
    return rows;
}

// The page's picture into `band` with its top left corner at `at`.
void copyInto(QImage& band, const PlacedPage& page, QPoint at) {
    for (int y = 0; y < page.pictureSize.height(); ++y)
        fillPictureRow(page, y, reinterpret_cast<QRgb*>(band.scanLine(at.y() + y)) + at.x());
}

// The page drawn to the picture of `size` that pagePictureSize gave it. On the fixed canvas only
// the page itself is drawn, with where it goes on that picture, so that its margins are added
// where the picture is put together and the picture is never made beside the page; a page that
// was not drawn leaves no page, its picture is white. At another scale the page fills its
// picture. None when the picture could not be made.
std::optional<PlacedPage> drawPlacedPage(const PageJob& job, QSize size, bool* drawn) {
    PlacedPage page = job.scale.isFixedCanvas()
                          ? placePageInItsShape(job.pdfBytes, size, drawn)
                          : PlacedPage{drawPagePicture(job.pdfBytes, size, job.scale, drawn), size,
                                       QRect(QPoint(), size)};
    if (page.pictureSize != size || (!job.scale.isFixedCanvas() && page.page.isNull()))
        return std::nullopt;
    return page;
}

// The rows of one page of a multi-page TIFF, band by band.
class TiffPageRows : public PictureStream {
public:
    explicit TiffPageRows(TiffWriter& tiff) : m_tiff(tiff) {}
    bool addRows(const QImage& band) override { return m_tiff.addRows(band); }
    bool finish() override { return true; }

private:
    TiffWriter& m_tiff;
};

class PictureMaker {
public:
    PictureMaker(const QList<PageJob>& pages, const std::function<void(const PageJob&)>& pageDrawn)
        : m_pages(pages), m_pageDrawn(pageDrawn) {}

    // Draws `picture`'s bands into `stream`; fails with why the file cannot be complete.
    Result<> draw(const PlannedPicture& picture, PictureStream& stream, const QString& name) {
        const auto notEncoded = [&] {
            return Failed(FailureReason::about(FailureKind::CannotWritePicture, name,
                                               FailureCause::PictureNotEncoded));
        };
        const auto outOfMemory = [&] {
            return Failed(FailureReason::about(FailureKind::CannotWritePicture, name,
                                               FailureCause::PictureOutOfMemory));
        };
        const int width = picture.size.width();
        int next = 0;
        for (const PictureBand& band : picture.bands) {
            if (band.top > next && !stream.addRows(greyRows(width, band.top - next)))
                return notEncoded();
            if (band.pages.size() == 1 && band.pages.first().label.isEmpty()) {
                // A page of a long picture: its rows go out as they are made from the page, grey
                // beside it where it is narrower than the picture, with no band of its size.
                const LaidOutPage& laid = band.pages.first();
                const std::optional<PlacedPage> page = drawPage(laid);
                if (!page)
                    return outOfMemory();
                const int left = laid.area.x();
                const int right = left + laid.area.width();
                // Only the grey beside the page is filled: the page's part is written once.
                const auto fill = [&](int y, QRgb* row) {
                    const int pageRow = y - laid.area.y();
                    if (pageRow < 0 || pageRow >= laid.area.height()) {
                        std::fill(row, row + width, QRgb{kGapColour});
                        return;
                    }
                    std::fill(row, row + left, QRgb{kGapColour});
                    fillPictureRow(*page, pageRow, row + left);
                    std::fill(row + right, row + width, QRgb{kGapColour});
                };
                if (!addRowsInBands(QSize(width, band.height), fill, stream))
                    return notEncoded();
            } else {
                const QImage rows = drawBand(band, width);
                if (rows.isNull())
                    return outOfMemory();
                if (!stream.addRows(rows))
                    return notEncoded();
            }
            next = band.top + band.height;
        }
        if (picture.size.height() > next &&
            !stream.addRows(greyRows(width, picture.size.height() - next)))
            return notEncoded();
        if (!stream.finish())
            return notEncoded();
        return {};
    }

    const FailureReason& notDrawn() const { return m_notDrawn; }

private:
    // The page drawn for its place; none when it could not be made.
    std::optional<PlacedPage> drawPage(const LaidOutPage& laid) {
        const PageJob& job = m_pages[laid.page];
        bool drawn = false;
        std::optional<PlacedPage> page = drawPlacedPage(job, laid.area.size(), &drawn);
        if (!page)
            return std::nullopt;
        if (!drawn && !m_notDrawn.isFailure())
            m_notDrawn =
                FailureReason::of(FailureKind::PageNotDrawn, job.fileName, {}, job.pageNumber);
        if (m_pageDrawn)
            m_pageDrawn(job);
        return page;
    }

    // The band's pages on grey, each with its number where it has one; null when it could not be
    // made.
    QImage drawBand(const PictureBand& band, int width) {
        QImage rows = greyRows(width, band.height);
        if (rows.isNull())
            return rows;
        for (const LaidOutPage& laid : band.pages) {
            const std::optional<PlacedPage> page = drawPage(laid);
            if (!page)
                return QImage();
            copyInto(rows, *page, laid.area.topLeft());
            if (!laid.label.isEmpty())
                drawPageNumber(rows, laid.label, m_pages[laid.page].pageNumber);
        }
        return rows;
    }

    const QList<PageJob>& m_pages;
    const std::function<void(const PageJob&)>& m_pageDrawn;
    FailureReason m_notDrawn;
};

// Why the planned pictures, the first of them named `first`, cannot be made, or no failure: a
// streamed picture need only fit its format; one gathered whole must also fit the bound.
FailureReason whyNotMade(const QList<PlannedPicture>& pictures, const QString& format,
                         const EncoderChoices& choices, const QString& first) {
    const int side = mostPictureSide(format);
    for (const PlannedPicture& picture : pictures) {
        const bool fitsFormat = picture.size.width() <= side && picture.size.height() <= side;
        if (fitsFormat && streamsRows(format, choices))
            continue;
        if (FailureReason refused = whyPictureCannotBeMade(picture.size, format, first);
            refused.isFailure())
            return refused;
    }
    return {};
}

// Every page into one TIFF, a page at a time.
LaidOutPictures writeMultiPageTiff(const QList<PageJob>& pages, const QString& folderPath,
                                   IConversionNotifier& notifier,
                                   const std::function<void(const PageJob&)>& pageDrawn) {
    LaidOutPictures result;
    QList<QSize> sizes;
    for (const PageJob& job : pages) {
        const QSize size = pagePictureSize(job.pdfBytes, job.size, job.scale);
        if (FailureReason refused =
                whyPictureCannotBeMade(size, QStringLiteral("tiff"), job.fileName);
            refused.isFailure()) {
            result.failure = std::move(refused);
            return result;
        }
        sizes << size;
    }
    const PageJob& first = pages.first();
    const QString path = folderPath + QLatin1Char('/') + kMultiPageTiffName;
    FailureReason notDrawn;
    const auto fill = [&](QIODevice& file) -> Result<> {
        const auto failed = [&](FailureCause why) {
            return Failed(FailureReason::about(FailureKind::CannotWritePicture, path, why));
        };
        TiffWriter tiff(file);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const PageJob& job = pages[i];
            bool drawn = false;
            const std::optional<PlacedPage> page = drawPlacedPage(job, sizes[i], &drawn);
            if (!page)
                return failed(FailureCause::PictureOutOfMemory);
            if (!drawn && !notDrawn.isFailure())
                notDrawn =
                    FailureReason::of(FailureKind::PageNotDrawn, job.fileName, {}, job.pageNumber);
            TiffPageRows rows(tiff);
            if (!tiff.beginPage(page->pictureSize, scaledDotsPerMeter(job.scale),
                                job.encoding.colour, job.pageNumber, job.pageCount) ||
                !addPictureRows(*page, rows) || !tiff.endPage())
                return failed(FailureCause::PictureNotEncoded);
            if (pageDrawn)
                pageDrawn(job);
        }
        if (!tiff.finish())
            return failed(FailureCause::PictureNotEncoded);
        return {};
    };
    const Result<> written =
        first.folder ? writeWholeFile(*first.folder, encodeLocalPath(kMultiPageTiffName), fill)
                     : writeWholeFile(path, fill);
    if (!written) {
        notifier.showMessage(engine_messages::cannotSavePicture(), written.error());
        result.failure = written.error();
        return result;
    }
    result.pictures = 1;
    result.files << kMultiPageTiffName;
    result.failure = notDrawn;
    return result;
}

} // namespace

bool picturesAreGathered(const PageLayout& layout, const QString& format) {
    return !layout.isPages() || format == QLatin1String("tiff");
}

LaidOutPictures writeLaidOutPictures(const QList<PageJob>& pages, const PageLayout& layout,
                                     const QString& format, IConversionNotifier& notifier,
                                     const std::function<void(const PageJob&)>& pageDrawn) {
    LaidOutPictures result;
    if (pages.isEmpty())
        return result;
    const PageJob& first = pages.first();
    const QString folderPath =
        first.folder ? first.folder->path
                     : first.fileName.left(first.fileName.lastIndexOf(QLatin1Char('/')));
    if (layout.isPages())
        return writeMultiPageTiff(pages, folderPath, notifier, pageDrawn);
    const auto fileName = [&](int number) {
        return QStringLiteral("%1-%2.%3").arg(layout.fileStem()).arg(number).arg(format);
    };

    QList<QSize> sizes;
    for (const PageJob& job : pages) {
        const QSize size = pagePictureSize(job.pdfBytes, job.size, job.scale);
        if (FailureReason refused = whyPictureCannotBeMade(size, format, job.fileName);
            refused.isFailure()) {
            result.failure = std::move(refused);
            return result;
        }
        sizes << size;
    }
    const qint64 mostPixels = streamsRows(format, first.encoding)
                                  ? std::numeric_limits<qint64>::max()
                                  : kMostPicturePixels;
    const QList<PlannedPicture> planned =
        planPictures(sizes, layout, mostPictureSide(format), mostPixels);
    if (FailureReason refused = whyNotMade(planned, format, first.encoding,
                                           folderPath + QLatin1Char('/') + fileName(1));
        refused.isFailure()) {
        result.failure = std::move(refused);
        return result;
    }

    const int dotsPerMeter = scaledDotsPerMeter(first.scale);
    PictureMaker maker(pages, pageDrawn);
    for (int i = 0; i < planned.size(); ++i) {
        const QString name = fileName(i + 1);
        const QString path = folderPath + QLatin1Char('/') + name;
        const auto fill = [&](QIODevice& file) -> Result<> {
            const std::unique_ptr<PictureStream> stream = openPictureStream(
                format, file, planned[i].size, first.quality, dotsPerMeter, first.encoding);
            if (!stream)
                return Failed(FailureReason::about(FailureKind::CannotWritePicture, path,
                                                   FailureCause::NoEncoder));
            return maker.draw(planned[i], *stream, path);
        };
        const Result<> written = first.folder
                                     ? writeWholeFile(*first.folder, encodeLocalPath(name), fill)
                                     : writeWholeFile(path, fill);
        if (!written) {
            notifier.showMessage(engine_messages::cannotSavePicture(), written.error());
            result.failure = written.error();
            return result;
        }
        ++result.pictures;
        result.files << name;
    }
    result.failure = maker.notDrawn();
    return result;
}
