/*
 * Runs the convert program for the tests and turns its pictures and report text into values that
 * can be compared.
 */
#include "tests/cli/ProgramRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QProcess>

ProgramRun runConvert(const QStringList& arguments, const QByteArray& input,
                      const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TESSALY_CONVERT_PATH), arguments);
    process.write(input);
    // Without the end of input, a program that reads its standard input to the end would keep
    // waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(300000))
        process.kill();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// Keys are relative to the folder and sorted by the map, so runs into different folders can
// compare equal: out/doc1/1.jpg under out becomes doc1/1.jpg.
QMap<QString, QByteArray> picturesUnder(const QString& folder) {
    QMap<QString, QByteArray> pictures;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        file.open(QIODevice::ReadOnly);
        pictures.insert(QDir(folder).relativeFilePath(file.fileName()),
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return pictures;
}

QList<QJsonObject> reportLines(const QByteArray& text) {
    QList<QJsonObject> lines;
    // A final line end leaves an empty last piece: two ended lines split into three pieces, of
    // which two count.
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty())
            lines << QJsonDocument::fromJson(line).object();
    return lines;
}
