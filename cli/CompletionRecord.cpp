/*
 * Keeps a small hidden JSON file in a document's picture folder that tells which conversion filled
 * it, so that a later run can recognise the same work. describe() builds a record from the source
 * as it is on disk now, readCompletionRecord() loads the one left earlier, and sameConversion()
 * compares two of them. The file name carries the picture format, so the records of a jpg and a
 * png conversion stand side by side. Reading gives nothing where no usable record is found,
 * whereas writing and removing report their failures.
 */
#include "CompletionRecord.h"

#include "LocalPath.h"
#include "ProgramVersions.h"
#include "SystemCalls.h"
#include "WholeFileWriter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder /out/a and the format png give /out/a/.tessaly-complete.png.json. Reading, writing
// and removing go through here, so they agree on the name.
QString recordPath(const QString& folder, const QString& format) {
    return folder + QStringLiteral("/.tessaly-complete.") + format + ".json";
}

} // namespace

CompletionRecord CompletionRecord::describe(const QString& source, const QString& format,
                                            std::int32_t size, int quality, const QString& pages) {
    CompletionRecord record;
    record.source = source;
    struct stat status {};
    // If the source cannot be examined, its size and time keep the values the type starts with,
    // and the caller gets no error.
    if (::stat(encodeLocalPath(source).constData(), &status) == 0) {
        record.sourceBytes = status.st_size;
        // Seconds and nanoseconds become one number: 5 s and 20 ns give 5000000020. The cast comes
        // before the product so that it is worked out in 64 bits.
        record.sourceModified =
            static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    }
    record.format = format;
    record.size = size;
    record.quality = quality;
    record.pages = pages;
    record.tessalyVersion = ProgramVersions::current().tessaly;
    record.libreOfficeVersion = ProgramVersions::current().libreOffice;
    // The page count is still unset here, as it is a result of the conversion; it has to be filled
    // in before the record is written.
    return record;
}

// The page count and the two program versions are left out on purpose: a record made by other
// versions still counts as the same conversion.
bool CompletionRecord::sameConversion(const CompletionRecord& other) const {
    return source == other.source && sourceBytes == other.sourceBytes &&
           sourceModified == other.sourceModified && format == other.format && size == other.size &&
           quality == other.quality && pages == other.pages;
}

std::optional<CompletionRecord> readCompletionRecord(const QString& folder, const QString& format) {
    // O_NOFOLLOW refuses a symbolic link in the record's place, and O_NONBLOCK keeps the open from
    // hanging on a named pipe. The fstat below then examines the opened file itself, not whatever
    // the name may lead to by then.
    const FileDescriptor fd(::open(encodeLocalPath(recordPath(folder, format)).constData(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    QFile file;
    // The descriptor stays with `fd`, which is declared first and so outlives `file`.
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    // Text that is not JSON, or is not an object, yields an empty object here and so counts as no
    // record.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    if (json.isEmpty())
        return std::nullopt;
    CompletionRecord record;
    record.source =
        decodeLocalPath(QByteArray::fromBase64(json.value("sourceBytes64").toString().toLatin1()));
    record.sourceBytes = json.value("sourceSize").toInteger();
    record.sourceModified = json.value("sourceModifiedNs").toInteger();
    record.format = json.value("format").toString();
    record.size = json.value("size").toInt();
    // A missing quality reads as -1, the value that stands for the encoder's default, because 0 is
    // a quality that can be asked for.
    record.quality = json.value("quality").toInt(-1);
    record.pages = json.value("pages").toString();
    record.pageCount = json.value("pageCount").toInt();
    record.tessalyVersion = json.value("tessaly").toString();
    record.libreOfficeVersion = json.value("libreoffice").toString();
    return record;
}

Result<> writeCompletionRecord(const QString& folder, const CompletionRecord& record) {
    QJsonObject json;
    json.insert("source", printablePath(record.source));
    // The exact bytes of the name, which a name that is not UTF-8 would lose in JSON text.
    json.insert("sourceBytes64", QString::fromLatin1(encodeLocalPath(record.source).toBase64()));
    json.insert("sourceSize", record.sourceBytes);
    json.insert("sourceModifiedNs", record.sourceModified);
    json.insert("format", record.format);
    json.insert("size", record.size);
    json.insert("quality", record.quality);
    json.insert("pages", record.pages);
    json.insert("pageCount", record.pageCount);
    json.insert("tessaly", record.tessalyVersion);
    json.insert("libreoffice", record.libreOfficeVersion);
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';

    const QString path = recordPath(folder, record.format);
    const Result<> written = writeWholeFile(path, [&](QIODevice& file) -> Result<> {
        if (file.write(bytes) == bytes.size())
            return {};
        return Failed(FailureReason::of(FailureKind::CannotWriteFile, path,
                                        QStringLiteral("the record was cut short")));
    });
    if (written)
        return {};
    // The writer speaks of pictures; this is the record.
    FailureReason reason = written.error();
    if (reason.kind == FailureKind::CannotWritePicture)
        reason.kind = FailureKind::CannotWriteFile;
    return Failed(reason);
}

Result<> removeCompletionRecord(const QString& folder, const QString& format) {
    const QString path = recordPath(folder, format);
    // No record, or no such folder, already is the state asked for, so both count as success.
    if (::unlink(encodeLocalPath(path).constData()) != 0 && errno != ENOENT && errno != ENOTDIR)
        return Failed(FailureReason::of(FailureKind::CannotWriteFile, path,
                                        QStringLiteral("the old record cannot be removed: ") +
                                            systemErrorText(errno)));
    return {};
}
