/*
 * Reads chosen entries of a zip archive into memory, uncompressed. packageParts walks the
 * archive's index and hands each entry with a matching name to partData. An empty result from
 * partData stands for failure, so unreadable, oversized and empty parts are all dropped without a
 * word to the caller.
 */
#include "office/server/PackageParts.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <zip.h>

#include <memory>

namespace office::server {

namespace {

// 1 << 26 bytes is 64 MiB of uncompressed data; partData checks it before it allocates the buffer.
constexpr zip_uint64_t largestPart = zip_uint64_t(1) << 26;

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

QByteArray partData(zip_t* archive, zip_uint64_t index) {
    zip_stat_t status;
    if (zip_stat_index(archive, index, 0, &status) != 0 || !(status.valid & ZIP_STAT_SIZE) ||
        status.size > largestPart)
        return {};
    zip_file_t* part = zip_fopen_index(archive, index, 0);
    if (part == nullptr)
        return {};
    QByteArray data(static_cast<qsizetype>(status.size), Qt::Uninitialized);
    // Both an error (-1) and a short read differ from the expected size, so half a part is never
    // returned.
    const bool whole =
        zip_fread(part, data.data(), status.size) == static_cast<zip_int64_t>(status.size);
    zip_fclose(part);
    return whole ? data : QByteArray();
}

} // namespace

QList<QByteArray> packageParts(const QString& path, const QRegularExpression& wanted) {
    int error = 0;
    const std::unique_ptr<zip_t, ZipDiscard> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
    if (!archive)
        return {};
    QList<QByteArray> parts;
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        const auto entry = static_cast<zip_uint64_t>(index);
        const char* name = zip_get_name(archive.get(), entry, 0);
        // The pattern may match anywhere in the name: a caller that wants whole names must anchor
        // it.
        if (name == nullptr || !wanted.match(QString::fromUtf8(name)).hasMatch())
            continue;
        if (QByteArray data = partData(archive.get(), entry); !data.isEmpty())
            parts.append(data);
    }
    return parts;
}

} // namespace office::server
