#include "FailureReason.h"

namespace {

// "REASON: DETAIL", or the reason alone when nothing more is known.
QString withDetail(const QString& reason, const QString& detail, const QString& separator) {
    return detail.isEmpty() ? reason : reason + separator + detail;
}

} // namespace

QString FailureReason::english() const {
    const QString colon = QStringLiteral(": ");
    switch (kind) {
    case FailureKind::None:
        return {};
    case FailureKind::FileMissing:
        return QStringLiteral("the file does not exist or cannot be read");
    case FailureKind::FileEmpty:
        return QStringLiteral("the file is empty");
    case FailureKind::NotWordDocument:
        return QStringLiteral("not a Word document");
    case FailureKind::Damaged:
        return withDetail(QStringLiteral("damaged"), detail, colon);
    case FailureKind::PasswordProtected:
        return QStringLiteral("password-protected");
    case FailureKind::TooLarge:
        return QStringLiteral("the file is too large");
    case FailureKind::TimedOut:
        return QStringLiteral("timed out after %1 s").arg(number);
    case FailureKind::ServerStopped:
        return detail.isEmpty() ? QStringLiteral("the office server stopped")
                                : QStringLiteral("the office server stopped (%1)").arg(detail);
    case FailureKind::CannotStartServer:
        return withDetail(QStringLiteral("the office server cannot be started"), detail, colon);
    case FailureKind::OutputFolderMissing:
        return QStringLiteral("the output folder is missing");
    case FailureKind::CannotMakeFolder:
        return withDetail(QStringLiteral("cannot make the folder %1").arg(subject), detail, colon);
    case FailureKind::LinkNotFollowed:
        return QStringLiteral("%1 is a symbolic link, which is not followed").arg(subject);
    case FailureKind::NameNotEncodable:
        return QStringLiteral("the file name cannot be used for a folder");
    case FailureKind::PageNotDrawn:
        return QStringLiteral("page %1 could not be drawn").arg(number);
    case FailureKind::CannotWritePicture:
        return withDetail(QStringLiteral("cannot write %1").arg(subject), detail, colon);
    case FailureKind::CannotReadFile:
        return withDetail(QStringLiteral("cannot read %1").arg(subject), detail, colon);
    case FailureKind::CannotWriteReport:
        return withDetail(QStringLiteral("cannot write the report %1").arg(subject), detail, colon);
    case FailureKind::Stopped:
        return QStringLiteral("stopped");
    case FailureKind::Other:
        return withDetail(QStringLiteral("failed"), detail, colon);
    }
    return {};
}

QString FailureReason::chinese() const {
    const QString colon = QStringLiteral("：");
    switch (kind) {
    case FailureKind::None:
        return {};
    case FailureKind::FileMissing:
        return QStringLiteral("文件不存在或无法读取");
    case FailureKind::FileEmpty:
        return QStringLiteral("文件是空的");
    case FailureKind::NotWordDocument:
        return QStringLiteral("不是Word文档");
    case FailureKind::Damaged:
        return withDetail(QStringLiteral("文件已损坏"), detail, colon);
    case FailureKind::PasswordProtected:
        return QStringLiteral("文件受密码保护");
    case FailureKind::TooLarge:
        return QStringLiteral("文件太大");
    case FailureKind::TimedOut:
        return QStringLiteral("处理超时（%1 秒）").arg(number);
    case FailureKind::ServerStopped:
        return detail.isEmpty() ? QStringLiteral("Word服务器意外停止")
                                : QStringLiteral("Word服务器意外停止（%1）").arg(detail);
    case FailureKind::CannotStartServer:
        return withDetail(QStringLiteral("无法启动Word服务器"), detail, colon);
    case FailureKind::OutputFolderMissing:
        return QStringLiteral("输出目录不存在");
    case FailureKind::CannotMakeFolder:
        return withDetail(QStringLiteral("无法创建文件夹 %1").arg(subject), detail, colon);
    case FailureKind::LinkNotFollowed:
        return QStringLiteral("%1 是符号链接，不会跟随").arg(subject);
    case FailureKind::NameNotEncodable:
        return QStringLiteral("文件名无法用作文件夹名");
    case FailureKind::PageNotDrawn:
        return QStringLiteral("第 %1 页无法绘制").arg(number);
    case FailureKind::CannotWritePicture:
        return withDetail(QStringLiteral("无法写入图片 %1").arg(subject), detail, colon);
    case FailureKind::CannotReadFile:
        return withDetail(QStringLiteral("无法读取 %1").arg(subject), detail, colon);
    case FailureKind::CannotWriteReport:
        return withDetail(QStringLiteral("无法写入报告 %1").arg(subject), detail, colon);
    case FailureKind::Stopped:
        return QStringLiteral("转换已停止");
    case FailureKind::Other:
        return withDetail(QStringLiteral("转换失败"), detail, colon);
    }
    return {};
}
