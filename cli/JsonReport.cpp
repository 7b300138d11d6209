/*
 * Turns the result of each document into one compact JSON object on a line of its own and pushes
 * it to a file or standard output. open chooses the stream and records whether the report has to
 * close it. add builds its line from its arguments alone, so threads can do that side by side, and
 * takes the lock only to write. A failed write comes back to the caller as a reason.
 */
#include "JsonReport.h"

#include "LocalPath.h"
#include "SystemCalls.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cerrno>

std::unique_ptr<JsonReport> JsonReport::open(const QString& target, QString& error) {
    if (target == QLatin1String("-"))
        return std::unique_ptr<JsonReport>(
            new JsonReport(stdout, false, QStringLiteral("on standard output")));
    // Appending, so that a resumed run adds to the account of the one before.
    std::FILE* stream = std::fopen(encodeLocalPath(target).constData(), "ae");
    if (stream == nullptr) {
        error = QStringLiteral("Cannot write the report '%1': %2")
                    .arg(printablePath(target), systemErrorText(errno));
        return nullptr;
    }
    return std::unique_ptr<JsonReport>(new JsonReport(stream, true, printablePath(target)));
}

JsonReport::~JsonReport() {
    if (m_owned)
        std::fclose(m_stream);
    else
        std::fflush(m_stream);
}

FailureReason JsonReport::add(const QString& source, const QString& outputFolder, Status status,
                              std::int32_t pages, int pictures, double seconds,
                              const FailureReason& reason) {
    QJsonObject line;
    // JSON text cannot carry bytes that are not UTF-8: such names appear with \xNN escapes.
    line.insert("source", printablePath(source));
    line.insert("output", printablePath(outputFolder));
    line.insert("status", status == Status::Converted ? "converted"
                          : status == Status::Failed  ? "failed"
                                                      : "skipped");
    line.insert("pages", pages);
    line.insert("pictures", pictures);
    // Rounded to milliseconds: 1.23456 becomes 1235, then 1.235.
    line.insert("seconds", qRound(seconds * 1000) / 1000.0);
    // The key is present in each line, with null when there is no failure.
    line.insert("reason", reason.isFailure() ? QJsonValue(reason.english()) : QJsonValue());
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    // Held over both write and flush, so that lines from two threads cannot mix.
    std::lock_guard lock(m_mutex);
    // Cleared so that a value left by an earlier call is not reported as the cause of this
    // failure.
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()),
                                     m_stream) == static_cast<std::size_t>(bytes.size()) &&
                         std::fflush(m_stream) == 0;
    if (written)
        return {};
    // Kept at once, because building the message may change errno.
    const int error = errno;
    // The stream stays in error: every later line fails too, with the same reason.
    return FailureReason::of(FailureKind::CannotWriteReport, m_name,
                             error != 0 ? systemErrorText(error) : QStringLiteral("write failed"));
}
