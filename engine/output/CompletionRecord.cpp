/*
 * Stores a finished conversion as a JSON file in its folder and later compares that file with a
 * new request and with the pictures on disk. CompletionRecord::describe gathers the document's
 * state and the basic settings; writeCompletionRecord syncs and measures the pictures before it
 * writes. On a later run readCompletionRecord rebuilds the record, sameConversion compares it with
 * the new request, and pictureUnlikeRecord looks for the pictures themselves. The calls on
 * pictures go through the folder's open descriptor, and recordName gives reading, writing and
 * removing the same file name.
 */
#include "engine/output/CompletionRecord.h"

#include "common/LocalPath.h"
#include "common/SystemCalls.h"
#include "engine/output/OutputFolderCalls.h"
#include "engine/output/StableStorage.h"
#include "engine/pictures/WholeFileWriter.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kRecordStart[] = ".tessaly-complete.";
constexpr char kRecordEnd[] = ".json";

// Format "jpg" gives ".tessaly-complete.jpg.json" for pages and, with the stem "long",
// ".tessaly-complete.long.jpg.json", so the two never overwrite each other.
QByteArray recordName(const QString& format, const QString& layoutStem) {
    const QString kind = layoutStem.isEmpty() ? format : layoutStem + QLatin1Char('.') + format;
    return kRecordStart + kind.toUtf8() + kRecordEnd;
}

// The record `name` as JSON; empty where there is no record, or what is there cannot be read as
// one (a link, a named pipe, text that is no record). Fails where the system does not let it be
// read: a record that may be there must not be taken for none.
Result<QJsonObject> readRecordJson(const OpenFolder& folder, const QByteArray& name) {
    const Result<std::optional<QByteArray>> bytes = readFileIn(folder, name);
    if (!bytes && bytes.error().kind == FailureKind::LinkNotFollowed)
        return QJsonObject();
    if (!bytes)
        return Failed(bytes.error());
    if (!*bytes)
        return QJsonObject();
    // Text that does not parse gives a null document, whose object() is empty, so callers need to
    // test only for an empty object.
    return QJsonDocument::fromJson(**bytes).object();
}

// Syncs the picture `name` in `folder` and gives its size.
Result<qint64> syncPicture(const OpenFolder& folder, const QByteArray& name) {
    // errno is passed in as an argument, so it is read before the path is built, which could
    // change it.
    const auto failed = [&](int error) {
        return Failed(FailureReason::ofSystemError(
            FailureKind::CannotWritePicture, folder.path + QLatin1Char('/') + decodeLocalPath(name),
            error));
    };
    // O_NONBLOCK keeps the open from waiting for a writer when a named pipe has the picture's
    // name; the regular file test below then turns it down. O_NOCTTY keeps a terminal from
    // becoming the process's controlling one.
    const FileDescriptor picture(
        openBeneath(folder.descriptor.get(), name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
    struct stat status {};
    if (!picture.isOpen() || ::fstat(picture.get(), &status) != 0)
        return failed(errno);
    if (!S_ISREG(status.st_mode))
        return Failed(FailureReason::of(FailureKind::CannotWritePicture,
                                        folder.path + QLatin1Char('/') + decodeLocalPath(name),
                                        QStringLiteral("not a regular file")));
    if (syncToStableStorage(picture.get()) != 0)
        return failed(errno);
    return static_cast<qint64>(status.st_size);
}

} // namespace

// Leaves scale, layout, encoding and markup empty: the caller must set those that apply before
// sameConversion or writeCompletionRecord uses the record.
CompletionRecord CompletionRecord::describe(const QString& source, const QString& format,
                                            std::int32_t size, int quality, const QString& pages) {
    CompletionRecord record;
    record.source = source;
    struct stat status {};
    // stat follows links, so size and time are those of the target. If it fails, both stay 0 and
    // no error is reported. A change time of 2 s and 5 ns is kept as 2000000005.
    if (::stat(encodeLocalPath(source).constData(), &status) == 0) {
        record.sourceBytes = status.st_size;
        record.sourceModified =
            static_cast<qint64>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    }
    record.format = format;
    record.size = size;
    record.quality = quality;
    record.pages = pages;
    return record;
}

// The page count and the pictures are results of a conversion, not settings, so they are not
// compared. Times must match to the nanosecond.
bool CompletionRecord::sameConversion(const CompletionRecord& other) const {
    return source == other.source && sourceBytes == other.sourceBytes &&
           sourceModified == other.sourceModified && format == other.format && size == other.size &&
           quality == other.quality && pages == other.pages && scale == other.scale &&
           layout == other.layout && encoding == other.encoding && markup == other.markup;
}

Result<std::optional<CompletionRecord>>
readCompletionRecord(const OpenFolder& folder, const QString& format, const QString& layoutStem) {
    const Result<QJsonObject> read = readRecordJson(folder, recordName(format, layoutStem));
    if (!read)
        return Failed(read.error());
    const QJsonObject& json = *read;
    // A JSON object with other content is still taken as a record; keys it lacks get default
    // values instead of causing a failure.
    if (json.isEmpty())
        return std::optional<CompletionRecord>();
    CompletionRecord record;
    // The path comes from the base64 bytes; the "source" key holds only a printable form, which
    // may differ from the real name.
    record.source =
        decodeLocalPath(QByteArray::fromBase64(json.value("sourceBytes64").toString().toLatin1()));
    record.sourceBytes = json.value("sourceSize").toInteger();
    record.sourceModified = json.value("sourceModifiedNs").toInteger();
    record.format = json.value("format").toString();
    record.size = json.value("size").toInt();
    // A missing quality reads as -1, the field's own default, not as 0.
    record.quality = json.value("quality").toInt(-1);
    record.pages = json.value("pages").toString();
    record.scale = json.value("scale").toString();
    record.layout = json.value("layout").toString();
    record.encoding = json.value("encoding").toString();
    record.markup = json.value("markup").toString();
    record.pageCount = json.value("pageCount").toInt();
    record.tessalyVersion = json.value("tessaly").toString();
    record.libreOfficeVersion = json.value("libreoffice").toString();
    // The key's presence decides, not the list's length: an empty array still counts as listed,
    // while a record without the key makes pictureUnlikeRecord use the expected names. A picture
    // without a size reads as -1, meaning unknown.
    record.picturesListed = json.contains("pictures");
    for (const QJsonValue& picture : json.value("pictures").toArray())
        record.pictures << RecordedPicture{
            QByteArray::fromBase64(picture.toObject().value("name64").toString().toLatin1()),
            picture.toObject().value("bytes").toInteger(-1)};
    return std::optional<CompletionRecord>(record);
}

// The caller fills in the picture names; their sizes are overwritten here. When a later picture
// fails, the earlier ones in `record` already carry their new sizes.
Result<> writeCompletionRecord(const OpenFolder& folder, CompletionRecord& record) {
    if (folder.failure.isFailure())
        return Failed(folder.failure);
    // The pictures' data, then their entries: only then may a record speak for them.
    for (RecordedPicture& picture : record.pictures) {
        const Result<qint64> bytes = syncPicture(folder, picture.name);
        if (!bytes)
            return Failed(bytes.error());
        picture.bytes = *bytes;
    }
    // Syncing a file does not ensure that its directory entry survives a crash, so the folder is
    // synced as well.
    if (syncToStableStorage(folder.descriptor.get()) != 0)
        return Failed(
            FailureReason::ofSystemError(FailureKind::CannotWritePicture, folder.path, errno));
    record.picturesListed = true;

    QJsonArray pictures;
    for (const RecordedPicture& picture : record.pictures)
        pictures.append(QJsonObject{{"name", printablePath(decodeLocalPath(picture.name))},
                                    {"name64", QString::fromLatin1(picture.name.toBase64())},
                                    {"bytes", picture.bytes}});
    QJsonObject json;
    json.insert("source", printablePath(record.source));
    // The exact bytes of the name, which a name that is not UTF-8 would lose in JSON text.
    json.insert("sourceBytes64", QString::fromLatin1(encodeLocalPath(record.source).toBase64()));
    json.insert("sourceSize", record.sourceBytes);
    // Nanoseconds since 1970 exceed 2^53, beyond what a double holds exactly; the value must stay
    // a 64-bit integer here and in toInteger() on reading, or an unchanged document would look
    // changed.
    json.insert("sourceModifiedNs", record.sourceModified);
    json.insert("format", record.format);
    json.insert("size", record.size);
    json.insert("quality", record.quality);
    json.insert("pages", record.pages);
    json.insert("scale", record.scale);
    json.insert("layout", record.layout);
    json.insert("encoding", record.encoding);
    // Only where there is any: the record of a conversion without stays as it always was.
    if (!record.markup.isEmpty())
        json.insert("markup", record.markup);
    json.insert("pageCount", record.pageCount);
    json.insert("tessaly", record.tessalyVersion);
    json.insert("libreoffice", record.libreOfficeVersion);
    json.insert("pictures", pictures);
    const QByteArray bytes = QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n';

    // Layout "long gap 8" gives the stem "long", and an empty layout gives the name used for
    // pages. Readers must pass the same stem to find this record.
    const QByteArray name =
        recordName(record.format, record.layout.section(QLatin1Char(' '), 0, 0));
    const Result<> written = writeWholeFile(
        folder, name,
        [&](QIODevice& file) -> Result<> {
            // write() may return fewer bytes or -1; both count as a failure.
            if (file.write(bytes) == bytes.size())
                return {};
            return Failed(
                FailureReason::of(FailureKind::CannotWriteFile,
                                  folder.path + QLatin1Char('/') + QString::fromUtf8(name),
                                  QStringLiteral("the record was cut short")));
        },
        Durability::MachineCrash);
    if (written)
        return {};
    // The writer speaks of pictures; this is the record.
    FailureReason reason = written.error();
    if (reason.kind == FailureKind::CannotWritePicture)
        reason.kind = FailureKind::CannotWriteFile;
    return Failed(reason);
}

Result<std::optional<PictureUnlikeRecord>> pictureUnlikeRecord(const OpenFolder& folder,
                                                               const CompletionRecord& record,
                                                               const QList<QByteArray>& expected) {
    // A copy, because the fallback below replaces the list while `record` stays as it was read.
    QList<RecordedPicture> pictures = record.pictures;
    if (!record.picturesListed) {
        // An earlier version's record: its pictures are at least there, and not left empty by
        // a crash of the machine.
        pictures.clear();
        // The size -1 selects the weaker test below: the picture only has to be non-empty.
        for (const QByteArray& name : expected)
            pictures << RecordedPicture{name, -1};
    }
    for (const RecordedPicture& picture : pictures) {
        struct stat status {};
        if (outputFolderCalls().status(folder.descriptor.get(), picture.name.constData(),
                                       &status) != 0) {
            if (errno == ENOENT)
                return std::optional(PictureUnlikeRecord{picture.name, true});
            return Failed(FailureReason::ofSystemError(
                FailureKind::CannotReadFile,
                folder.path + QLatin1Char('/') + decodeLocalPath(picture.name), errno));
        }
        // A folder or other special file under the name counts as missing too, since no picture is
        // there.
        if (!S_ISREG(status.st_mode))
            return std::optional(PictureUnlikeRecord{picture.name, true});
        // Recorded as 5000 bytes and found with 4096, a picture is reported with missing false. A
        // recorded size of 0 matches an empty file; only an unknown size rules emptiness out.
        if (picture.bytes >= 0 ? status.st_size != picture.bytes : status.st_size == 0)
            return std::optional(PictureUnlikeRecord{picture.name, false});
    }
    return std::optional<PictureUnlikeRecord>();
}

Result<> removeCompletionRecord(const OpenFolder& folder, const QString& format,
                                const QString& layoutStem) {
    if (folder.failure.isFailure())
        return Failed(folder.failure);
    const QByteArray name = recordName(format, layoutStem);
    // ENOENT counts as success, so the call can be made before a first conversion or repeated.
    if (outputFolderCalls().remove(folder.descriptor.get(), name.constData(), 0) != 0 &&
        errno != ENOENT)
        return Failed(FailureReason::ofSystemError(
            FailureKind::CannotWriteFile, folder.path + QLatin1Char('/') + QString::fromUtf8(name),
            errno));
    return {};
}

// Adds one entry per record without merging: a document converted to both jpg and png appears
// twice.
Result<QList<QByteArray>> recordedSources(const OpenFolder& folder) {
    const Result<QList<QByteArray>> names = namesIn(folder);
    if (!names)
        return Failed(names.error());
    QList<QByteArray> sources;
    for (const QByteArray& name : *names) {
        if (!name.startsWith(kRecordStart) || !name.endsWith(kRecordEnd))
            continue;
        const Result<QJsonObject> json = readRecordJson(folder, name);
        // One unreadable record fails the whole call, so a caller never takes a partial list for a
        // full one.
        if (!json)
            return Failed(json.error());
        // A file that has a record's name but no such key adds nothing.
        if (json->contains("sourceBytes64"))
            sources << QByteArray::fromBase64(json->value("sourceBytes64").toString().toLatin1());
    }
    return sources;
}
