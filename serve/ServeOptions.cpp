/*
 * Turns the command line of tessaly-serve into checked ServeOptions, or into a text with an exit
 * status. Help and version are answered once the line has parsed, before option values are
 * checked. After that the options are checked in turn and the first bad one returns, so a run
 * reports one error at a time. Options with a default in the parser are read whether given or not;
 * --jobs, --queue, --server-memory and --token-file are read only when set.
 */
#include "serve/ServeOptions.h"

#include "cli/ConvertOptions.h"
#include "common/LocalPath.h"
#include "office/client/ProgramVersions.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>

namespace {

// Goes into the help, the check and the error message of --jobs, so the three agree.
constexpr int kMostJobs = 16;

// Help and version leave the options empty too; status 2 instead of 0 is what marks an error.
ParsedServeCommandLine usageError(const QString& text) {
    return {std::nullopt, text, 2};
}

// Both bounds are allowed values. toInt fails on empty text, on 1.5 and on numbers too big for an
// int, so these give nullopt just as a number out of range does.
std::optional<int> wholeNumber(const QString& text, int least, int most) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value >= least && value <= most ? std::optional<int>(value) : std::nullopt;
}

} // namespace

ParsedServeCommandLine parseServeCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Turns Word documents into pictures, one per page, over HTTP.\n\n"
        "POST /convert takes multipart/form-data: the document as the file field 'file', and\n"
        "tessaly-convert's options as fields (format, size, dpi, width, height, pages,\n"
        "quality, layout, gap, max-height). It answers application/zip of the pictures\n"
        "(1.jpg, 2.jpg, ...), or JSON with 'Accept: application/json'; errors are JSON\n"
        "{\"error\": kind, \"reason\": text}.\n"
        "GET /health, GET /ready and GET /metrics (Prometheus) need no token."));
    const QCommandLineOption listen("listen", "Address and port to listen on (127.0.0.1:3000).",
                                    "ADDR:PORT", "127.0.0.1:3000");
    const QCommandLineOption jobs({"j", "jobs"},
                                  QStringLiteral("Documents converted at once, each by an office "
                                                 "server of its own, 1 to %1 (as the machine "
                                                 "allows).")
                                      .arg(kMostJobs),
                                  "N");
    const QCommandLineOption queue("queue",
                                   "Uploads that may wait for a server; more get 503 with "
                                   "Retry-After (twice --jobs).",
                                   "N");
    // The default is text and passes through the same check as a value from the user, so it must
    // stay within the range accepted below.
    const QCommandLineOption maxUpload("max-upload",
                                       "The largest request body in MiB; a larger one gets 413 "
                                       "(64).",
                                       "MIB", "64");
    const QCommandLineOption timeout("timeout",
                                     "The time one document may take, in seconds; a document "
                                     "that takes longer gets 504 (120).",
                                     "SECONDS", "120");
    const QCommandLineOption tokenFile("token-file",
                                       "POST /convert needs 'Authorization: Bearer TOKEN', TOKEN "
                                       "being this file's first line. The token is never logged.",
                                       "FILE");
    const QCommandLineOption serverMemory(
        "server-memory",
        QStringLiteral("The memory the default --jobs plans with for each office server, in MiB, "
                       "%1 to %2 (as tessaly-convert's).")
            .arg(kLeastServerMemoryMiB)
            .arg(kMostServerMemoryMiB),
        "MIB");
    const QCommandLineOption help({"h", "help"}, "Show this help.");
    const QCommandLineOption version("version", "Show the versions of Tessaly and LibreOffice.");
    parser.addOptions(
        {listen, jobs, queue, maxUpload, timeout, tokenFile, serverMemory, help, version});
    // parse() only reports a failure, where process() would print it and exit, so the caller
    // decides what to do with the text and the status. It takes the first argument as the
    // program's name and skips it.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help))
        return {std::nullopt, parser.helpText(), 0};
    if (parser.isSet(version))
        return {std::nullopt, ProgramVersions::current().text(), 0};
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("tessaly-serve takes no documents: send them to POST "
                                         "/convert."));

    ServeOptions options;
    // The address is either in brackets, as IPv6 needs, or holds no colon at all, so the colon
    // before the port is never in doubt: [::1]:3000 matches, ::1:3000 does not.
    static const QRegularExpression address(
        QStringLiteral("^(\\[[0-9a-fA-F:.]+\\]|[^:\\[\\]]+):(\\d{1,5})$"));
    const QRegularExpressionMatch where = address.match(parser.value(listen));
    // Five digits can reach 99999, so the range is checked as well: 70000 is refused, 0 passes. An
    // address that does not match also ends without a port, and one message serves both cases.
    const std::optional<int> port =
        where.hasMatch() ? wholeNumber(where.captured(2), 0, 65535) : std::nullopt;
    if (!port)
        return usageError(QStringLiteral("--listen takes ADDR:PORT, such as 127.0.0.1:3000 or "
                                         "[::1]:3000, not '%1'.")
                              .arg(printablePath(parser.value(listen))));
    // The brackets only set the address apart from the port: [::1] is stored as ::1.
    options.host = where.captured(1).remove('[').remove(']');
    options.port = static_cast<std::uint16_t>(*port);
    if (parser.isSet(jobs)) {
        const std::optional<int> value = wholeNumber(parser.value(jobs), 1, kMostJobs);
        if (!value)
            return usageError(
                QStringLiteral("--jobs takes a whole number from 1 to %1.").arg(kMostJobs));
        options.jobs = *value;
    }
    // Unlike --jobs, 0 is a valid value here, which is why -1 and not 0 stands for a queue that
    // was not given.
    if (parser.isSet(queue)) {
        const std::optional<int> value = wholeNumber(parser.value(queue), 0, 10000);
        if (!value)
            return usageError(QStringLiteral("--queue takes a whole number from 0 to 10000."));
        options.queue = *value;
    } else {
        options.queue = -1; // twice the jobs, once they are known
    }
    const std::optional<int> mebibytes = wholeNumber(parser.value(maxUpload), 1, 4096);
    if (!mebibytes)
        return usageError(
            QStringLiteral("--max-upload takes a whole number of MiB from 1 to 4096."));
    // MiB to bytes: 64 becomes 67108864. The value is widened before the shift, since 4096 MiB is
    // 2 to the power of 32 and does not fit an int.
    options.maxUploadBytes = qint64{*mebibytes} << 20;
    const std::optional<int> seconds = wholeNumber(parser.value(timeout), 1, 24 * 60 * 60);
    if (!seconds)
        return usageError(
            QStringLiteral("--timeout takes a whole number of seconds from 1 to 86400."));
    options.timeoutSeconds = *seconds;
    if (parser.isSet(serverMemory)) {
        const std::optional<int> value =
            wholeNumber(parser.value(serverMemory), kLeastServerMemoryMiB, kMostServerMemoryMiB);
        if (!value)
            return usageError(QStringLiteral("--server-memory takes a whole number of MiB from %1 "
                                             "to %2.")
                                  .arg(kLeastServerMemoryMiB)
                                  .arg(kMostServerMemoryMiB));
        // Widened first for the same reason: from 2048 MiB on, the shift would overflow an int.
        options.serverMemoryBytes = static_cast<std::uint64_t>(*value) << 20;
    }
    if (parser.isSet(tokenFile)) {
        QFile file(parser.value(tokenFile));
        if (!file.open(QIODevice::ReadOnly))
            return usageError(QStringLiteral("--token-file: %1: %2")
                                  .arg(printablePath(parser.value(tokenFile)), file.errorString()));
        // Reads no further than the first line, and at most 4096 bytes of it. Trimming keeps the
        // line's end out of the token.
        const QByteArray token = file.readLine(4096).trimmed();
        // A blank first line is an error, so giving --token-file never yields options without a
        // token.
        if (token.isEmpty())
            return usageError(QStringLiteral("--token-file: %1 holds no token on its first line.")
                                  .arg(printablePath(parser.value(tokenFile))));
        options.token = token;
    }
    return {options, {}, 0};
}
