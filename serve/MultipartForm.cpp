/*
 * Splits a multipart/form-data body, held whole in memory, into its fields. formBoundary takes the
 * boundary out of the Content-Type, and parseMultipartForm steps through the body from one
 * delimiter to the next until the closing one. Both read parameters through headerParameter. A
 * body that breaks the format gives nullopt, not the parts found so far.
 */
#include "serve/MultipartForm.h"

#include <QRegularExpression>

namespace {

// A parameter of a header such as Content-Disposition: name="value" or name=value.
std::optional<QByteArray> headerParameter(const QByteArray& header, const char* name) {
    // Group 1 takes a quoted value, group 2 a bare one. The name must follow the start or a
    // semicolon, so asking for name does not hit filename=.
    const QRegularExpression form(
        QStringLiteral("(?:^|;)\\s*%1\\s*=\\s*(?:\"((?:[^\"\\\\]|\\\\.)*)\"|([^;\\s]*))")
            .arg(QRegularExpression::escape(QLatin1String(name))),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QString::fromUtf8(header));
    if (!match.hasMatch())
        return std::nullopt;
    QString value = match.captured(1).isNull() ? match.captured(2) : match.captured(1);
    // Undoes quoted pairs: a\"b in the header becomes a"b.
    value.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
    return value.toUtf8();
}

} // namespace

QByteArray formBoundary(const QByteArray& contentType) {
    const qsizetype semicolon = contentType.indexOf(';');
    if ((semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower() !=
        "multipart/form-data")
        return {};
    const std::optional<QByteArray> boundary =
        headerParameter(semicolon < 0 ? QByteArray() : contentType.mid(semicolon + 1), "boundary");
    // RFC 2046: 1 to 70 characters.
    return boundary && !boundary->isEmpty() && boundary->size() <= 70 ? *boundary : QByteArray();
}

std::optional<QList<FormPart>> parseMultipartForm(const QByteArray& body,
                                                  const QByteArray& boundary) {
    if (boundary.isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    // The first delimiter opens the body or follows a line break; a preamble before it is skipped.
    qsizetype at = body.startsWith(delimiter) ? 0 : body.indexOf("\r\n" + delimiter);
    if (at < 0)
        return std::nullopt;
    at += body.startsWith(delimiter) ? delimiter.size() : delimiter.size() + 2;
    QList<FormPart> parts;
    for (;;) {
        if (body.mid(at, 2) == "--")
            return parts; // the closing delimiter
        // Text after the boundary other than a line break means a longer word: with boundary ab,
        // the line --abc is refused.
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
        if (headersEnd < 0)
            return std::nullopt;
        FormPart part;
        bool named = false;
        // Splitting on the line feed leaves a carriage return at the end, which trimmed() takes
        // off.
        for (const QByteArray& line : body.mid(at, headersEnd - at).split('\n')) {
            const QByteArray header = line.trimmed();
            const qsizetype colon = header.indexOf(':');
            if (colon < 0 || header.left(colon).trimmed().toLower() != "content-disposition")
                continue;
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (value.split(';').first().trimmed().toLower() != "form-data")
                return std::nullopt;
            const std::optional<QByteArray> name = headerParameter(value, "name");
            if (!name || name->isEmpty())
                return std::nullopt;
            part.name = *name;
            part.fileName = headerParameter(value, "filename");
            named = true;
        }
        if (!named)
            return std::nullopt;
        const qsizetype contentStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // content, while one that the file itself ends with is kept.
        const qsizetype next = body.indexOf("\r\n" + delimiter, contentStart);
        if (next < 0)
            return std::nullopt;
        part.content = body.mid(contentStart, next - contentStart);
        parts << part;
        at = next + 2 + delimiter.size();
    }
}
