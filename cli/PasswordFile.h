#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The passwords of --password-file (or TESSALY_PASSWORD_FILE): one per line, in UTF-8, tried in
// turn on each document that wants one. A line end is LF or CR LF; empty lines are no passwords.
// Nothing, with `error` set to why, when the file cannot be read.
std::optional<QStringList> readPasswordFile(const QString& path, QString& error);
