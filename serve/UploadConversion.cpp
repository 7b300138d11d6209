/*
 * Takes one upload from its form fields to the finished answer. convertUpload writes the fields as
 * a command line, stores the document in a temporary folder, and lets the command line's parser
 * and the batch engine do the checking and converting. The pictures are then read back from the
 * output folder and packed as JSON or a ZIP archive. A step that fails returns an error answer at
 * once. The call blocks until the conversion has ended, and nothing is kept for the next one.
 */
#include "serve/UploadConversion.h"

#include "cli/BatchRequestFromOptions.h"
#include "cli/ConvertOptions.h"
#include "common/LocalPath.h"
#include "engine/batch/BatchRunner.h"
#include "serve/PictureArchive.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// The fields that stand for the command line's options of the same names.
const QStringList kPictureOptions{"format", "size",    "dpi",    "width", "height",
                                  "pages",  "quality", "layout", "gap",   "max-height"};

// The answer says how the document went; the messages meant for a person go nowhere.
class QuietObserver : public IBatchObserver {
public:
    void showMessage(const QString&, const FailureReason&) override {}
    // convertUpload takes the outcome from what runBatch returns, so it is not needed here.
    void documentDone(int, const DocumentOutcome&) override {}
};

// The error's name and status for a document that failed: the client's fault (400), the
// document's (422), the time limit (504), or the service's (500).
std::pair<int, QString> statusOf(FailureKind kind) {
    // A stopped conversion gets 503. Kinds without a case of their own end as 500 internal, so a
    // new FailureKind is still answered.
    switch (kind) {
    case FailureKind::FileEmpty:
        return {400, QStringLiteral("empty")};
    case FailureKind::NotWordDocument:
        return {400, QStringLiteral("not-a-word-document")};
    case FailureKind::Damaged:
        return {422, QStringLiteral("damaged")};
    case FailureKind::PasswordProtected:
        return {422, QStringLiteral("password-protected")};
    case FailureKind::TooLarge:
        return {422, QStringLiteral("too-large")};
    case FailureKind::TimedOut:
        return {504, QStringLiteral("timed-out")};
    case FailureKind::Stopped:
        return {503, QStringLiteral("cancelled")};
    case FailureKind::CannotStartServer:
    case FailureKind::ServerStopped:
        return {500, QStringLiteral("office-server")};
    default:
        return {500, QStringLiteral("internal")};
    }
}

// The upload's own extension when it is a plain one (.doc, .docx, …): LibreOffice reads the
// document whatever its name, and no part of the client's name reaches the disk otherwise.
QString uploadName(const std::optional<QByteArray>& fileName) {
    // Only the letters and digits after the last dot count, 1 to 8 of them: Report.final.DOC
    // becomes upload.doc. A missing name, or an ending that does not fit, gives upload.docx.
    static const QRegularExpression plain(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const QRegularExpressionMatch match =
        plain.match(fileName ? QString::fromUtf8(*fileName) : QString());
    return match.hasMatch() ? QStringLiteral("upload.") + match.captured(1).toLower()
                            : QStringLiteral("upload.docx");
}

// The pictures of one conversion: "<page>.<format>", or "<stem>-<n>.<format>" for a layout.
QList<NamedPicture> picturesIn(const QString& folder, const QString& extension,
                               const QString& stem) {
    const QString prefix = stem.isEmpty() ? QString() : stem + QLatin1Char('-');
    // Takes whole numbers without a leading zero, such as 1.jpg but not 01.jpg, and leaves other
    // files in the folder out. Ten digits at most always fit the toLongLong of the sort below.
    const QRegularExpression pageName(QStringLiteral("^%1[1-9][0-9]{0,9}\\.%2$")
                                          .arg(QRegularExpression::escape(prefix), extension));
    QStringList names = QDir(folder).entryList({QStringLiteral("*.") + extension}, QDir::Files);
    names.erase(
        std::remove_if(names.begin(), names.end(),
                       [&](const QString& name) { return !pageName.match(name).hasMatch(); }),
        names.end());
    // Sorted by number, since by name 10.jpg would come before 2.jpg. With a stem, the prefix is
    // cut off first, so that only the digits before the dot are compared.
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        return a.mid(prefix.size()).section('.', 0, 0).toLongLong() <
               b.mid(prefix.size()).section('.', 0, 0).toLongLong();
    });
    QList<NamedPicture> pictures;
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            pictures << NamedPicture{name.toUtf8(), file.readAll()};
    }
    return pictures;
}

} // namespace

ServiceAnswer errorAnswer(int status, const QString& kind, const QString& reason) {
    ServiceAnswer answer;
    answer.status = status;
    answer.contentType = "application/json";
    answer.body = QJsonDocument(QJsonObject{{"error", kind}, {"reason", reason}})
                      .toJson(QJsonDocument::Compact) +
                  '\n';
    // The same kind as in the body, so a caller need not parse the JSON to learn it.
    answer.errorKind = kind;
    return answer;
}

// `document` points into `parts`, so the list must stay unchanged until this returns. `cancelled`
// is passed on to runBatch.
ServiceAnswer convertUpload(const QList<FormPart>& parts, bool json, int timeoutSeconds,
                            const std::atomic<bool>& cancelled) {
    const FormPart* document = nullptr;
    QStringList arguments{QStringLiteral("tessaly-serve")};
    for (const FormPart& part : parts) {
        const QString name = QString::fromUtf8(part.name);
        // The first 'file' field sent with a file name is the document. A second one, or one
        // without a file name, falls through to the check below and is refused as an unknown
        // field.
        if (name == QLatin1String("file") && part.fileName && !document) {
            document = &part;
            continue;
        }
        // Only the listed names go on to the command line. Fields such as output or timeout, which
        // the service sets itself further down, are therefore answered with 400.
        if (!kPictureOptions.contains(name))
            return errorAnswer(400, QStringLiteral("bad-option"),
                               QStringLiteral("Unknown field '%1': send the document as 'file' "
                                              "and options among %2.")
                                   .arg(printablePath(name), kPictureOptions.join(", ")));
        // One word "--name=value": a value can never be taken for another option.
        arguments << QStringLiteral("--%1=%2").arg(name, QString::fromUtf8(part.content));
    }
    if (!document)
        return errorAnswer(400, QStringLiteral("bad-option"),
                           QStringLiteral("No document: send it as the file field 'file'."));

    // Private (0700), and removed with everything in it when this returns.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/tessaly-serve-XXXXXX"));
    // The pictures get a folder of their own, apart from the stored upload, so picturesIn never
    // comes across it.
    if (!work.isValid() || !QDir().mkdir(work.filePath(QStringLiteral("out"))))
        return errorAnswer(
            500, QStringLiteral("internal"),
            QStringLiteral("No private folder for the upload in %1.").arg(QDir::tempPath()));
    const QString path = work.filePath(uploadName(document->fileName));
    {
        // The block closes the file before the conversion opens it. flush() is checked because
        // write() may only have filled a buffer, and an error on closing would go unseen.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(document->content) != document->content.size() || !file.flush())
            return errorAnswer(
                500, QStringLiteral("internal"),
                QStringLiteral("The upload could not be stored: %1").arg(file.errorString()));
    }
    arguments << QStringLiteral("--output=%1").arg(work.filePath(QStringLiteral("out")))
              << QStringLiteral("--timeout=%1").arg(timeoutSeconds) << path;
    // The values of the client's fields are checked here, by the parser. An outcome other than
    // Convert is answered with 400 and the parser's own text.
    const ParsedCommandLine parsed = parseCommandLine(arguments, work.path());
    if (parsed.action != CommandLineAction::Convert)
        return errorAnswer(400, QStringLiteral("bad-option"), parsed.text);

    // The upload is a batch of one, with one office job and one drawing thread. `documents` and
    // `subfolders` get one entry each, the empty one naming no subfolder.
    BatchRequest request = batchRequestFor(parsed.options);
    request.documents << path;
    request.subfolders << QString();
    request.officeJobs = 1;
    request.drawingThreads = 1;
    QuietObserver observer;
    // The batch has one document, so its outcome is the first; value(0) gives a default outcome if
    // the list is empty, where an index would be out of range.
    const DocumentOutcome outcome = runBatch(request, observer, cancelled).value(0);
    if (!outcome.converted) {
        const auto [status, kind] = statusOf(outcome.reason.kind);
        FailureReason reason = outcome.reason;
        // The client knows its document by its own name, not by the service's folder.
        reason.subject = document->fileName ? printablePath(QString::fromUtf8(*document->fileName))
                                            : QStringLiteral("the upload");
        return errorAnswer(status, kind, reason.english());
    }
    // Reads the pictures into memory now, because the folder is deleted on return.
    const QList<NamedPicture> pictures =
        picturesIn(outcome.folder, parsed.options.imageFormat, parsed.options.layout.fileStem());
    ServiceAnswer answer;
    // Counts the pictures read back, while "pages" in the JSON is the engine's own count.
    answer.pages = static_cast<int>(pictures.size());
    if (json) {
        QJsonArray listed;
        // "bytes" is the picture's size before base64, which makes four characters of three bytes:
        // 300 bytes become 400 characters of "data".
        for (const NamedPicture& picture : pictures)
            listed.append(QJsonObject{{"name", QString::fromUtf8(picture.name)},
                                      {"bytes", picture.bytes.size()},
                                      {"data", QString::fromLatin1(picture.bytes.toBase64())}});
        answer.contentType = "application/json";
        answer.body = QJsonDocument(QJsonObject{{"pages", outcome.pages}, {"pictures", listed}})
                          .toJson(QJsonDocument::Compact) +
                      '\n';
        return answer;
    }
    // An empty list of pictures is no failure here: it gives a valid archive without entries.
    const std::optional<QByteArray> zip = zipOfPictures(pictures);
    if (!zip)
        return errorAnswer(500, QStringLiteral("internal"),
                           QStringLiteral("The pictures could not be put into a ZIP archive."));
    answer.contentType = "application/zip";
    answer.body = *zip;
    return answer;
}
