/*
 * Tells the failure held in a FailureReason as text, in English or in Chinese. Both ways run
 * alike: the words behind the kind are worked out first, from the cause or, without one, from the
 * detail or the system error; then a switch on the kind picks the main sentence, fills in the
 * subject or number, and joins the two with a colon where that kind takes a reason. The methods
 * only read the fields. The two languages differ in which fields they use, not just in wording.
 */
#include "common/FailureReason.h"

#include "common/ChineseSystemText.h"
#include "common/FailureCauseText.h"
#include "common/SystemCalls.h"

namespace {

// "REASON: DETAIL", or the reason alone when nothing more is known.
QString withDetail(const QString& reason, const QString& detail, const QString& separator) {
    // Dropping the separator with the detail keeps a sentence from ending in a bare colon when
    // nothing more is known.
    return detail.isEmpty() ? reason : reason + separator + detail;
}

} // namespace

// Looks in a fixed order: cause, then detail, then systemError. A cause hides the detail
// altogether, and shows systemError only if its own text appends it.
QString FailureReason::whyInEnglish() const {
    if (cause != FailureCause::None)
        return englishCause(*this);
    // ofSystemError() fills both fields with the same error, so preferring the detail prints it
    // once. The errno value is turned into text here only for a reason that came without words, as
    // one from because() with no cause does.
    return detail.isEmpty() && systemError != 0 ? systemErrorText(systemError) : detail;
}

// Has one source fewer than whyInEnglish(): a reason holding nothing but a detail gives an empty
// text, and the kind's sentence then stands alone.
QString FailureReason::whyInChinese() const {
    // The window shows no English: words given in English (LibreOffice's, a thrown exception's)
    // are left to the command line.
    if (cause != FailureCause::None)
        return chineseCause(*this);
    // Translated afresh from the number, never from the detail, which may hold the same error in
    // English.
    return systemError != 0 ? chineseSystemErrorText(systemError) : QString();
}

// `why` is worked out for every kind, but only the cases that call withDetail, and UnusableShard,
// use it. A cause set on another kind, such as TooLarge, is therefore not shown.
QString FailureReason::english() const {
    const QString colon = QStringLiteral(": ");
    const QString why = whyInEnglish();
    switch (kind) {
    case FailureKind::None:
        return {};
    // Neither this text nor the one for NameNotEncodable contains the subject, so the document's
    // name has to come from whoever prints it.
    case FailureKind::FileMissing:
        return QStringLiteral("the file does not exist or cannot be read");
    case FailureKind::CannotOpenDocument:
        return withDetail(QStringLiteral("the file cannot be opened"), why, colon);
    case FailureKind::FileEmpty:
        return QStringLiteral("the file is empty");
    case FailureKind::NotWordDocument:
        return withDetail(QStringLiteral("not a Word document"), why, colon);
    case FailureKind::Damaged:
        // LibreOffice's own words mean nothing to the reader; they stay in the detail.
        return QStringLiteral("damaged or not readable as a Word document");
    case FailureKind::PasswordProtected:
        return QStringLiteral("password-protected");
    case FailureKind::WrongPassword:
        return QStringLiteral("password-protected: no given password opens it");
    case FailureKind::TooLarge:
        return QStringLiteral("the file is too large");
    case FailureKind::TimedOut:
        return QStringLiteral("timed out after %1 s").arg(number);
    // number is a signal here but seconds for TimedOut and a page for PageNotDrawn; its meaning
    // hangs on the kind. 0 means no signal is known.
    case FailureKind::ServerStopped:
        return number == 0
                   ? QStringLiteral("the office server stopped")
                   : QStringLiteral("the office server stopped (%1)").arg(signalName(number));
    case FailureKind::CannotStartServer:
        return withDetail(QStringLiteral("the office server cannot be started"), why, colon);
    case FailureKind::OutputFolderMissing:
        return QStringLiteral("the output folder is missing");
    case FailureKind::CannotMakeFolder:
        return withDetail(QStringLiteral("cannot make the folder %1").arg(subject), why, colon);
    case FailureKind::CannotLockFolder:
        return withDetail(QStringLiteral("cannot lock the folder %1").arg(subject), why, colon);
    case FailureKind::LinkNotFollowed:
        return QStringLiteral("%1 is a symbolic link, which is not followed").arg(subject);
    case FailureKind::NameNotEncodable:
        return QStringLiteral("the file name cannot be used for a folder");
    case FailureKind::PageNotDrawn:
        return QStringLiteral("page %1 could not be drawn").arg(number);
    // Reads the same as CannotWriteFile in English; the Chinese texts tell a picture from a file.
    case FailureKind::CannotWritePicture:
        return withDetail(QStringLiteral("cannot write %1").arg(subject), why, colon);
    case FailureKind::CannotWriteFile:
        return withDetail(QStringLiteral("cannot write %1").arg(subject), why, colon);
    case FailureKind::CannotReadList:
        return withDetail(QStringLiteral("cannot read the list of documents %1").arg(subject), why,
                          colon);
    case FailureKind::NeedsRecursive:
        return QStringLiteral("%1 is a folder: add --recursive to convert the documents in it")
            .arg(subject);
    case FailureKind::CannotReadFolder:
        return withDetail(QStringLiteral("the folder cannot be read"), why, colon);
    case FailureKind::CannotReadFile:
        return withDetail(QStringLiteral("cannot read %1").arg(subject), why, colon);
    case FailureKind::CannotWriteReport:
        return withDetail(QStringLiteral("cannot write the report %1").arg(subject), why, colon);
    case FailureKind::CannotRemoveFolder:
        return withDetail(QStringLiteral("cannot remove the folder %1").arg(subject), why, colon);
    // The cause's text is already a whole message, so nothing goes in front. A reason of this kind
    // needs a cause, as there is no sentence to fall back on.
    case FailureKind::UnusableShard:
        return why;
    case FailureKind::Stopped:
        return QStringLiteral("stopped");
    case FailureKind::Other:
        return withDetail(QStringLiteral("failed"), why, colon);
    }
    // For a kind outside the enumerators; the switch itself returns for each of them.
    return {};
}

// Must have a case for each kind that english() has. The sentences take the same subject and
// number, but the reason comes from whyInChinese(), so it can be missing where the English has
// one.
QString FailureReason::chinese() const {
    const QString colon = QStringLiteral("：");
    const QString why = whyInChinese();
    switch (kind) {
    case FailureKind::None:
        return {};
    case FailureKind::FileMissing:
        return QStringLiteral("文件不存在或无法读取");
    case FailureKind::CannotOpenDocument:
        return withDetail(QStringLiteral("无法打开文件"), why, colon);
    case FailureKind::FileEmpty:
        return QStringLiteral("文件是空的");
    case FailureKind::NotWordDocument:
        return withDetail(QStringLiteral("不是Word文档"), why, colon);
    case FailureKind::Damaged:
        return QStringLiteral("文件已损坏或无法作为Word文档读取");
    case FailureKind::PasswordProtected:
        return QStringLiteral("文件受密码保护");
    case FailureKind::WrongPassword:
        return QStringLiteral("密码错误");
    case FailureKind::TooLarge:
        return QStringLiteral("文件太大");
    case FailureKind::TimedOut:
        return QStringLiteral("处理超时（%1 秒）").arg(number);
    // The signal goes through chineseSignalText, which falls back to its name or number when no
    // translation can be had.
    case FailureKind::ServerStopped:
        return number == 0
                   ? QStringLiteral("Word服务器意外停止")
                   : QStringLiteral("Word服务器意外停止（%1）").arg(chineseSignalText(number));
    case FailureKind::CannotStartServer:
        return withDetail(QStringLiteral("无法启动Word服务器"), why, colon);
    case FailureKind::OutputFolderMissing:
        return QStringLiteral("输出目录不存在");
    case FailureKind::CannotMakeFolder:
        return withDetail(QStringLiteral("无法创建文件夹 %1").arg(subject), why, colon);
    case FailureKind::CannotLockFolder:
        return withDetail(QStringLiteral("无法锁定文件夹 %1").arg(subject), why, colon);
    case FailureKind::LinkNotFollowed:
        return QStringLiteral("%1 是符号链接，不会跟随").arg(subject);
    case FailureKind::NameNotEncodable:
        return QStringLiteral("文件名无法用作文件夹名");
    case FailureKind::PageNotDrawn:
        return QStringLiteral("第 %1 页无法绘制").arg(number);
    case FailureKind::CannotWritePicture:
        return withDetail(QStringLiteral("无法写入图片 %1").arg(subject), why, colon);
    case FailureKind::CannotWriteFile:
        return withDetail(QStringLiteral("无法写入文件 %1").arg(subject), why, colon);
    case FailureKind::CannotReadList:
        return withDetail(QStringLiteral("无法读取文档列表 %1").arg(subject), why, colon);
    // Speaks of converting recursively without naming --recursive, an option of the command line.
    case FailureKind::NeedsRecursive:
        return QStringLiteral("%1 是文件夹：需要递归转换其中的文档").arg(subject);
    case FailureKind::CannotReadFolder:
        return withDetail(QStringLiteral("无法读取文件夹"), why, colon);
    case FailureKind::CannotReadFile:
        return withDetail(QStringLiteral("无法读取 %1").arg(subject), why, colon);
    case FailureKind::CannotWriteReport:
        return withDetail(QStringLiteral("无法写入报告 %1").arg(subject), why, colon);
    case FailureKind::CannotRemoveFolder:
        return withDetail(QStringLiteral("无法删除文件夹 %1").arg(subject), why, colon);
    // Here the reason does get an opening, unlike in English, so the text is not empty even
    // without a cause.
    case FailureKind::UnusableShard:
        return withDetail(QStringLiteral("无法确定要转换的分片"), why, colon);
    case FailureKind::Stopped:
        return QStringLiteral("转换已停止");
    case FailureKind::Other:
        return withDetail(QStringLiteral("转换失败"), why, colon);
    }
    return {};
}
