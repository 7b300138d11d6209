#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// tessaly-convert run as a user runs it.
struct ProgramRun {
    int exitCode = -1; // -1 when it did not end normally
    QByteArray standardOutput;
    QString standardError;
};

// Runs the program with `arguments`, `input` on its standard input, in `environment`, and waits
// for it.
ProgramRun
runConvert(const QStringList& arguments, const QByteArray& input = {},
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Every file under `folder` (completion records and other hidden files left out), with a digest
// of its bytes.
QMap<QString, QByteArray> picturesUnder(const QString& folder);

// The lines of a --report, each a JSON object.
QList<QJsonObject> reportLines(const QByteArray& text);
