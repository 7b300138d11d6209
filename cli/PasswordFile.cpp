#include "cli/PasswordFile.h"

#include <QFile>

std::optional<QStringList> readPasswordFile(const QString& path, QString& error) {
    // Far more than any list of passwords a person keeps.
    constexpr qint64 largest = 1 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.read(largest + 1);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > largest) {
        error = QStringLiteral("it is larger than 1 MiB");
        return std::nullopt;
    }
    QStringList passwords;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            passwords << QString::fromUtf8(line);
    }
    return passwords;
}
