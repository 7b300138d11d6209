#include "cli/JsonReport.h"

#include "common/LocalPath.h"
#include "common/SystemCalls.h"
#include "office/client/ProgramVersions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cerrno>
#include <utility>

Result<std::unique_ptr<JsonReport>> JsonReport::open(const QString& target) {
    if (target == QLatin1String("-"))
        return std::unique_ptr<JsonReport>(
            new JsonReport(stdout, false, QStringLiteral("the report on standard output")));
    const auto cannotWrite = [&](const QString& why) {
        return Failed(FailureReason::of(FailureKind::CannotWriteFile,
                                        QStringLiteral("the report ") + printablePath(target),
                                        why));
    };
    // Appending, so that a resumed run adds to the account of the one before. Not blocking, so
    // that a named pipe without a reader is refused instead of waited on.
    const int fd = ::open(encodeLocalPath(target).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    const QString notRegular =
        QStringLiteral("not a regular file (--report - writes to standard output)");
    if (fd < 0) // ENXIO: a named pipe that nobody reads yet
        return cannotWrite(errno == ENXIO ? notRegular : systemErrorText(errno));
    const auto refuse = [&](const QString& why) {
        ::close(fd);
        return cannotWrite(why);
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return refuse(systemErrorText(errno));
    if (!S_ISREG(status.st_mode))
        return refuse(notRegular);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(systemErrorText(errno));
    std::FILE* stream = ::fdopen(fd, "a");
    if (stream == nullptr)
        return refuse(systemErrorText(errno));
    return std::unique_ptr<JsonReport>(new JsonReport(stream, true, printablePath(target)));
}

JsonReport::~JsonReport() {
    // close() tells of a failure; this only makes sure nothing is left open.
    if (m_stream != nullptr && m_owned)
        std::fclose(m_stream);
}

Result<> JsonReport::close() {
    std::lock_guard lock(m_mutex);
    if (m_stream == nullptr)
        return {};
    std::FILE* stream = std::exchange(m_stream, nullptr);
    const bool flushed = std::fflush(stream) == 0;
    const int flushError = errno;
    if (m_owned && std::fclose(stream) != 0)
        return Failed(FailureReason::of(FailureKind::CannotWriteFile, m_name,
                                        systemErrorText(flushed ? errno : flushError)));
    if (!flushed)
        return Failed(
            FailureReason::of(FailureKind::CannotWriteFile, m_name, systemErrorText(flushError)));
    return {};
}

Result<> JsonReport::writeLine(const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    if (m_stream == nullptr)
        return Failed(FailureReason::of(FailureKind::CannotWriteFile, m_name,
                                        QStringLiteral("the report is closed")));
    errno = 0;
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    if (std::fwrite(bytes.constData(), 1, size, m_stream) != size || std::fflush(m_stream) != 0) {
        const int error = errno != 0 ? errno : EIO;
        std::clearerr(m_stream);
        return Failed(
            FailureReason::of(FailureKind::CannotWriteFile, m_name, systemErrorText(error)));
    }
    return {};
}

Result<> JsonReport::add(const QString& source, const QString& outputFolder, Status status,
                         std::int32_t pages, int pictures, double seconds,
                         const FailureReason& reason, const QStringList& files,
                         bool openedWithPassword) {
    QJsonObject line;
    // JSON text cannot carry bytes that are not UTF-8: such names appear with \xNN escapes, and
    // their exact bytes beside them, as the completion record keeps its document's.
    line.insert("source", printablePath(source));
    line.insert("sourceBytes64", QString::fromLatin1(encodeLocalPath(source).toBase64()));
    line.insert("output", printablePath(outputFolder));
    line.insert("outputBytes64", QString::fromLatin1(encodeLocalPath(outputFolder).toBase64()));
    line.insert("status", status == Status::Converted ? "converted"
                          : status == Status::Failed  ? "failed"
                                                      : "skipped");
    line.insert("pages", pages);
    line.insert("pictures", pictures);
    // Long pictures and sheets are named here; a picture per page is named by its page.
    if (!files.isEmpty())
        line.insert("files", QJsonArray::fromStringList(files));
    line.insert("seconds", qRound(seconds * 1000) / 1000.0);
    line.insert("password", openedWithPassword);
    line.insert("reason", reason.isFailure() ? QJsonValue(reason.english()) : QJsonValue());
    // What the part that failed said in its own words, for whoever looks into it.
    const QString detail = reason.isFailure() ? reason.whyInEnglish() : QString();
    line.insert("detail", detail.isEmpty() ? QJsonValue() : QJsonValue(detail));
    line.insert("tessaly", ProgramVersions::current().tessaly);
    line.insert("libreoffice", ProgramVersions::current().libreOffice);
    {
        std::lock_guard lock(m_mutex);
        if (!m_notices.isEmpty())
            line.insert("notices", QJsonArray::fromStringList(m_notices));
    }
    return writeLine(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
}

void JsonReport::addNotice(const QString& text) {
    std::lock_guard lock(m_mutex);
    if (!m_notices.contains(text))
        m_notices << text;
}
