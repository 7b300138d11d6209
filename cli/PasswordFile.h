#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

// The passwords of --password-file (or TESSALY_PASSWORD_FILE): one per line, in UTF-8, tried in
// turn on each document that wants one. A line end is LF or CR LF; empty lines are no passwords.
// CannotReadFile, with the system's errno or ListTooLarge, when the file cannot be read.
Result<QStringList> readPasswordFile(const QString& path);
