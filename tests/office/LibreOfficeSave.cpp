#include "LibreOfficeSave.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

namespace fixtures {

namespace {

// One profile for every save of the test run: its first start is the slow one.
const QTemporaryDir& profile() {
    static const QTemporaryDir folder;
    return folder;
}

} // namespace

QByteArray savedByLibreOffice(const QByteArray& bytes, const QString& extension,
                              const QString& target) {
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("document.") + extension);
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    const QString output = work.filePath(QStringLiteral("saved"));
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=") +
                       QUrl::fromLocalFile(profile().path()).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("--convert-to"), target, QStringLiteral("--outdir"), output,
                   source});
    soffice.waitForFinished(300000);
    soffice.readAllStandardOutput();
    const QStringList saved = QDir(output).entryList(QDir::Files);
    if (saved.size() != 1)
        return {};
    QFile result(output + QLatin1Char('/') + saved.first());
    return result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
}

QByteArray rtfText(const QString& text) {
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 %1\\par}")
        .arg(text)
        .toLatin1();
}

} // namespace fixtures
