/*
 * Checks an output folder before a batch in order of cost to the user: that it exists, that a file
 * can really be created in it, and that its disk has room for one picture. The first check that
 * fails supplies the message, and an empty string means that none did.
 */
#include "ui/OutputFolderCheck.h"

#include "common/ChineseSystemText.h"
#include "engine/pictures/PictureSize.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace {

// 0 when a new file can be made in `folder`, else the system's reason. The file is made and
// removed at once, under a name no picture takes.
int errorOfNewFileIn(const QString& folder) {
    // mkstemp overwrites the six X's in place, so the name has to be a writable byte array.
    QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".tessaly-XXXXXX")));
    const int descriptor = ::mkstemp(name.data());
    if (descriptor < 0)
        return errno;
    ::close(descriptor);
    ::unlink(name.constData());
    return 0;
}

} // namespace

qint64 roomForFirstPicture(const QString& imageFormat, std::int32_t sizeChoice) {
    const QSize size = pictureSize(sizeChoice, 0);
    // Three bytes a pixel, widened to 64 bits before multiplying: 1000 by 1000 pixels give
    // 3,000,000 bytes for "bmp" and 300,000 for any other format.
    const qint64 bitmap = qint64(size.width()) * size.height() * 3;
    return imageFormat == QLatin1String("bmp") ? bitmap : bitmap / 10;
}

QString outputFolderProblem(const QString& folder, const QString& imageFormat,
                            std::int32_t sizeChoice) {
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return QStringLiteral("输出文件目录不存在：%1").arg(folder);
    if (const int error = errorOfNewFileIn(folder))
        return QStringLiteral("输出文件目录无法写入：%1\n原因：%2")
            .arg(folder, chineseSystemErrorText(error));
    const QStorageInfo storage(folder);
    // Unknown free space is not reported as a problem.
    if (!storage.isValid())
        return {};
    return roomProblem(folder, storage.bytesAvailable(),
                       roomForFirstPicture(imageFormat, sizeChoice));
}

QString roomProblem(const QString& folder, qint64 available, qint64 needed) {
    if (available >= needed)
        return {};
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    return QStringLiteral("输出文件目录所在磁盘空间不足：%1\n剩余 %2，一张图片约需 %3")
        .arg(folder, chinese.formattedDataSize(available), chinese.formattedDataSize(needed));
}
