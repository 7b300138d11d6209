/*
 * Reads the whole file into memory up to a limit, then splits the bytes into lines and decodes
 * each one; a failed open or read, or too large a file, yields no passwords at all.
 */
#include "cli/PasswordFile.h"

#include "common/LocalPath.h"
#include "common/SystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

Result<QStringList> readPasswordFile(const QString& path) {
    // Far more than any list of passwords a person keeps.
    constexpr qint64 largest = 1 << 20;
    const auto unreadable = [&path](int error) {
        return Failed(FailureReason::ofSystemError(FailureKind::CannotReadFile, path, error));
    };
    const FileDescriptor file(::open(encodeLocalPath(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen())
        return unreadable(errno);
    QByteArray bytes;
    char chunk[65536];
    // Reading goes on at exactly the limit, so that a file of just that size passes while one more
    // byte is noticed.
    while (bytes.size() <= largest) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return unreadable(errno);
        if (got == 0)
            break;
        bytes.append(chunk, got);
    }
    if (bytes.size() > largest)
        return Failed(
            FailureReason::about(FailureKind::CannotReadFile, path, FailureCause::ListTooLarge));
    QStringList passwords;
    for (QByteArray line : bytes.split('\n')) {
        // Only one CR is taken off; spaces stay, as they may belong to the password.
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            passwords << QString::fromUtf8(line);
    }
    return passwords;
}
