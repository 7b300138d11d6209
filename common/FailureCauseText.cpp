/*
 * Turns the cause of a failure into words, in English or in Chinese, from nothing but the fields
 * of the reason it is given. Each public function picks a text by the cause, fills in the path,
 * number, subject or picture size that cause uses, and leaves the system's error and the
 * confinement opening to small helpers. Nothing is kept between calls. FailureReason puts the
 * result after its own sentence and a colon, or, for an unusable shard in English, gives it alone.
 * A new cause needs a case in both switches.
 */
#include "common/FailureCauseText.h"

#include "common/ChineseSystemText.h"
#include "common/SystemCalls.h"

#include <QLocale>

namespace {

// "TEXT: WHY", or the text alone when the system said nothing.
QString withSystemError(const QString& text, int error, const QString& separator,
                        QString (*errorText)(int)) {
    // 0 means that no errno value is known: then neither the separator nor an error text is added,
    // and `errorText` is not called. The function and the separator come in together from the
    // wrappers below, which keeps one language's error out of the other's sentence.
    return error == 0 ? text : text + separator + errorText(error);
}

// With systemError 24, "no channel to the office server" is followed by ": " and
// systemErrorText(24); with 0 it stays as it is.
QString english(const QString& text, const FailureReason& reason) {
    return withSystemError(text, reason.systemError, QStringLiteral(": "), systemErrorText);
}

// Used by chineseCause() alone: it pairs the full-width colon with the translated error text.
QString chinese(const QString& text, const FailureReason& reason) {
    return withSystemError(text, reason.systemError, QStringLiteral("："), chineseSystemErrorText);
}

// Takes a finished reason, with any system error already appended, and puts the shared opening in
// front, so the result reads from the general to the particular.
QString englishConfinement(const QString& why) {
    return QStringLiteral("the office server cannot confine itself: ") + why;
}

QString chineseConfinement(const QString& why) {
    return QStringLiteral("Word服务器无法限制自身的文件访问：") + why;
}

// An automation status as people look it up: eight hexadecimal digits.
QString statusCode(const FailureReason& reason) {
    // The cast matters for statuses with the top bit set, which are negative as an int:
    // -2147467259 becomes 80004005. Small values are padded, so 5 gives 00000005. The "0x" belongs
    // to the texts that use this.
    return QStringLiteral("%1").arg(static_cast<std::uint32_t>(reason.number), 8, 16,
                                    QLatin1Char('0'));
}

// A picture's width and height as its texts give them.
QString width(const FailureReason& reason) {
    // Plain digits, unlike the limit from pixels(): 20000 stays "20000".
    return QString::number(reason.pictureSize.width());
}

QString height(const FailureReason& reason) {
    return QString::number(reason.pictureSize.height());
}

// A limit in pixels, its digits grouped in threes.
QString pixels(const FailureReason& reason) {
    // The locale is fixed, so the grouping does not follow the user's settings: 65535 gives
    // "65,535". The Chinese texts use the same form.
    return QLocale(QLocale::English).toString(reason.number);
}

} // namespace

// Reads just the fields that belong to the cause and ignores the rest, so whoever makes the reason
// must have filled those in. The switch has no default case, which lets a compiler that warns
// about switches name an enumerator left without a text.
QString englishCause(const FailureReason& reason) {
    const QString& path = reason.causePath;
    switch (reason.cause) {
    case FailureCause::None:
        return {};
    case FailureCause::ServerProgramMissing:
        return QStringLiteral("tessaly-office was not found");
    case FailureCause::OfficeNotInstalled:
        return QStringLiteral("LibreOffice is not installed (%1 is missing): install the "
                              "libreoffice-writer package")
            .arg(path);
    // The four causes from here to ServerNotWatched may carry an errno value; without one their
    // sentence ends before the colon.
    case FailureCause::NoServerFolder:
        return english(QStringLiteral("no private folder for the office server"), reason);
    case FailureCause::NoServerChannel:
        return english(QStringLiteral("no channel to the office server"), reason);
    case FailureCause::ServerNotRun:
        return english(QStringLiteral("tessaly-office could not be started"), reason);
    case FailureCause::ServerNotWatched:
        return english(QStringLiteral("the office server cannot be watched"), reason);
    case FailureCause::ProgramEnding:
        return QStringLiteral("the program is ending");
    case FailureCause::OfficeStartTimedOut:
        return QStringLiteral("LibreOffice did not start within %1 s").arg(reason.number);
    case FailureCause::ServerEndedWhileStarting:
        // 0 means that no signal is known, so signalName is asked only about a real number.
        return reason.number != 0
                   ? QStringLiteral("the office server stopped (%1)").arg(signalName(reason.number))
                   : QStringLiteral("the office server stopped");
    case FailureCause::OfficeNotStarted:
        return QStringLiteral("the office server could not start LibreOffice");
    case FailureCause::OfficeKitNotStarted:
        return QStringLiteral("LibreOffice could not be started from %1").arg(path);
    case FailureCause::WriterInterfaceMissing:
        return QStringLiteral("LibreOffice Writer's interface files are missing (%1): install the "
                              "full libreoffice-writer package, not libreoffice-writer-nogui")
            .arg(path);
    // FailureCause notes no systemError for this cause, yet one that is set is still shown after
    // the text.
    case FailureCause::ServerFolderNotWritable:
        return english(QStringLiteral("the office server's private folder cannot be written"),
                       reason);
    case FailureCause::ServerTempFolderNotMade:
        return english(QStringLiteral("the office server's temporary folder cannot be made"),
                       reason);
    case FailureCause::DescriptorsNotClosed:
        return english(
            QStringLiteral("the office server cannot close the descriptors it was started with"),
            reason);
    case FailureCause::NoLandlock:
        return englishConfinement(
            QStringLiteral("the kernel offers no Landlock file-system confinement (Linux 5.13 or "
                           "later with Landlock enabled is needed)"));
    // Built from the inside out: the path goes into its sentence, english() adds the error, and
    // the opening comes last. For "/opt/x" this gives "the office server cannot confine itself:
    // /opt/x cannot be opened: ERROR". The path is filled in before the pieces are joined, so a
    // percent sign in it or in the error is not taken for a placeholder.
    case FailureCause::ConfinementPathUnopenable:
        return englishConfinement(english(QStringLiteral("%1 cannot be opened").arg(path), reason));
    case FailureCause::ConfinementRuleRefused:
        return englishConfinement(
            english(QStringLiteral("no confinement rule for %1").arg(path), reason));
    case FailureCause::NoConfinementRuleSet:
        return englishConfinement(english(QStringLiteral("no Landlock rule set"), reason));
    case FailureCause::ConfinementRefused:
        return englishConfinement(english(QStringLiteral("Landlock confinement failed"), reason));
    case FailureCause::AutomationRefused:
        return QStringLiteral("Word.Application cannot be created (0x%1)").arg(statusCode(reason));
    // The six causes from here to OfficeOpenXmlNotWord say what the file is instead, worded to
    // follow "not a Word document: ".
    case FailureCause::NotTextDocument:
        return QStringLiteral("the file is not a text document");
    case FailureCause::NoConvertibleContents:
        return QStringLiteral(
            "the contents are of no kind that converts (Word, RTF, OpenDocument text, WPS)");
    case FailureCause::CompoundFileWithoutWord:
        return QStringLiteral("a compound file holding no Word document");
    case FailureCause::ZipWithoutTextDocument:
        return QStringLiteral("a zip package holding no Word or OpenDocument text document");
    case FailureCause::OpenDocumentNotText:
        return QStringLiteral("an OpenDocument file that is not text");
    case FailureCause::OfficeOpenXmlNotWord:
        return QStringLiteral("an Office Open XML package that is not a Word document");
    case FailureCause::NoDocumentFolder:
        return english(QStringLiteral("the document's private folder cannot be made"), reason);
    case FailureCause::OutOfMemory:
        return QStringLiteral("out of memory");
    // The name itself is not given here or in the next case: the kind's sentence in front, such as
    // "cannot write a.png", carries it from the subject.
    case FailureCause::NotRegularFileInTheWay:
        return QStringLiteral("something that is not a regular file has that name");
    case FailureCause::FileInTheWay:
        return QStringLiteral("a file of that name is in the way");
    case FailureCause::NoEncoder:
        return QStringLiteral("no encoder for this format");
    case FailureCause::PictureOutOfMemory:
        return QStringLiteral("the picture could not be made (out of memory)");
    case FailureCause::PictureNotEncoded:
        return QStringLiteral("the picture could not be encoded");
    // All four values go in with one arg() call, so a percent sign in one cannot catch the next.
    // 20000 x 70000 with number 65535 and format "jpeg" gives "20000 x 70000 pixels, over the
    // 65,535 pixels a side that JPEG allows".
    case FailureCause::PictureSideTooLong:
        return QStringLiteral("the picture would be %1 x %2 pixels, over the %3 pixels a side "
                              "that %4 allows")
            .arg(width(reason), height(reason), pixels(reason), reason.pictureFormat.toUpper());
    // Here number limits width times height, not a side. The 1 GiB is fixed text and is not worked
    // out from number, so a changed limit means changing the words in both languages.
    case FailureCause::PictureTooManyPixels:
        return QStringLiteral("the picture would be %1 x %2 pixels, over the %3 pixels (1 GiB "
                              "to draw) that one picture may have")
            .arg(width(reason), height(reason), pixels(reason));
    // The size is fixed text here too; number is not read.
    case FailureCause::ListTooLarge:
        return QStringLiteral("it is larger than 1 MiB");
    // The shard texts in this switch are whole messages, since FailureReason::english() puts
    // nothing in front of them. The quotes keep an empty subject visible as ''; "5/4" is shown as
    // '5/4'.
    case FailureCause::ShardNotIndexOfCount:
        return QStringLiteral("--shard takes I/N with 1 <= I <= N, or auto, not '%1'.")
            .arg(reason.subject);
    // The subject here is the value of JOB_COMPLETION_INDEX, not the word given to --shard.
    case FailureCause::ShardJobIndexUnusable:
        return QStringLiteral("--shard auto: JOB_COMPLETION_INDEX is '%1', and TESSALY_SHARDS "
                              "must give the number of completions.")
            .arg(reason.subject);
    case FailureCause::ShardSlurmTaskUnusable:
        return QStringLiteral("--shard auto: SLURM_ARRAY_TASK_ID '%1' does not fit the array "
                              "(SLURM_ARRAY_TASK_MIN, SLURM_ARRAY_TASK_STEP, "
                              "SLURM_ARRAY_TASK_COUNT), or TESSALY_SHARDS when it is set, which "
                              "makes the task ID the shard's number from 1.")
            .arg(reason.subject);
    // No value was found to quote, so the text lists the variables that would do and leaves the
    // subject out.
    case FailureCause::ShardNoScheduler:
        return QStringLiteral("--shard auto needs JOB_COMPLETION_INDEX and TESSALY_SHARDS "
                              "(Kubernetes) or SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT "
                              "(Slurm).");
    }
    // Reached only by a value that is no enumerator, which the enum's fixed underlying type can
    // hold. It then reads like None, and the kind's sentence stands without a reason.
    return {};
}

// Follows englishCause() case by case but is worded for the window, so some texts give less than
// the English. Both must go on reading the same meaning from number and the other fields.
QString chineseCause(const FailureReason& reason) {
    const QString& path = reason.causePath;
    switch (reason.cause) {
    case FailureCause::None:
        return {};
    case FailureCause::ServerProgramMissing:
        return QStringLiteral("找不到Word服务器程序 tessaly-office");
    case FailureCause::OfficeNotInstalled:
        return QStringLiteral("未安装LibreOffice（缺少 %1），请安装 libreoffice-writer 软件包")
            .arg(path);
    case FailureCause::NoServerFolder:
        return chinese(QStringLiteral("无法为Word服务器创建私有文件夹"), reason);
    case FailureCause::NoServerChannel:
        return chinese(QStringLiteral("无法与Word服务器建立连接"), reason);
    case FailureCause::ServerNotRun:
        return chinese(QStringLiteral("Word服务器程序 tessaly-office 无法运行"), reason);
    case FailureCause::ServerNotWatched:
        return chinese(QStringLiteral("无法监视Word服务器进程"), reason);
    case FailureCause::ProgramEnding:
        return QStringLiteral("程序正在退出");
    case FailureCause::OfficeStartTimedOut:
        return QStringLiteral("LibreOffice 未能在 %1 秒内启动").arg(reason.number);
    case FailureCause::ServerEndedWhileStarting:
        // As in English, 0 leaves the brackets out. 9 goes through chineseSignalText, which gives
        // the translated description and the signal's name where the Chinese locale exists.
        return reason.number != 0 ? QStringLiteral("Word服务器意外停止（%1）")
                                        .arg(chineseSignalText(reason.number))
                                  : QStringLiteral("Word服务器意外停止");
    case FailureCause::OfficeNotStarted:
        return QStringLiteral("Word服务器无法启动LibreOffice");
    case FailureCause::OfficeKitNotStarted:
        return QStringLiteral("无法从 %1 启动LibreOffice").arg(path);
    // Unlike the English, this leaves out causePath and the package names.
    case FailureCause::WriterInterfaceMissing:
        return QStringLiteral("缺少LibreOffice Writer的界面文件，请安装完整的LibreOffice Writer");
    case FailureCause::ServerFolderNotWritable:
        return chinese(QStringLiteral("Word服务器的私有文件夹无法写入"), reason);
    case FailureCause::ServerTempFolderNotMade:
        return chinese(QStringLiteral("无法创建Word服务器的临时文件夹"), reason);
    case FailureCause::DescriptorsNotClosed:
        return chinese(QStringLiteral("Word服务器无法关闭启动时继承的文件描述符"), reason);
    case FailureCause::NoLandlock:
        return chineseConfinement(QStringLiteral("系统内核不提供Landlock文件访问限制"));
    // The same nesting as in English, but each layer must be the Chinese one: chinese() for the
    // error, chineseConfinement() for the opening.
    case FailureCause::ConfinementPathUnopenable:
        return chineseConfinement(chinese(QStringLiteral("无法打开 %1").arg(path), reason));
    case FailureCause::ConfinementRuleRefused:
        return chineseConfinement(
            chinese(QStringLiteral("无法为 %1 设置访问规则").arg(path), reason));
    case FailureCause::NoConfinementRuleSet:
        return chineseConfinement(chinese(QStringLiteral("无法建立Landlock规则集"), reason));
    case FailureCause::ConfinementRefused:
        return chineseConfinement(chinese(QStringLiteral("内核拒绝了Landlock访问限制"), reason));
    case FailureCause::AutomationRefused:
        return QStringLiteral("无法创建Word应用程序对象（0x%1）").arg(statusCode(reason));
    case FailureCause::NotTextDocument:
        return QStringLiteral("不是文字文档");
    case FailureCause::NoConvertibleContents:
        return QStringLiteral("内容不是可转换的文档（Word、RTF、OpenDocument文字、WPS）");
    case FailureCause::CompoundFileWithoutWord:
        return QStringLiteral("复合文件中没有Word文档");
    case FailureCause::ZipWithoutTextDocument:
        return QStringLiteral("压缩包中没有Word或OpenDocument文字文档");
    case FailureCause::OpenDocumentNotText:
        return QStringLiteral("OpenDocument文件不是文字文档");
    case FailureCause::OfficeOpenXmlNotWord:
        return QStringLiteral("Office Open XML压缩包不是Word文档");
    case FailureCause::NoDocumentFolder:
        return chinese(QStringLiteral("无法创建文档的私有文件夹"), reason);
    case FailureCause::OutOfMemory:
        return QStringLiteral("内存不足");
    case FailureCause::NotRegularFileInTheWay:
        return QStringLiteral("已有同名的非普通文件");
    case FailureCause::FileInTheWay:
        return QStringLiteral("已有同名的文件");
    case FailureCause::NoEncoder:
        return QStringLiteral("不支持这种图片格式");
    case FailureCause::PictureOutOfMemory:
        return QStringLiteral("无法生成图片（内存不足）");
    case FailureCause::PictureNotEncoded:
        return QStringLiteral("图片无法编码");
    // The placeholders stand in another order than in English: here %3 is the format and %4 the
    // limit. The arguments follow that order, so copying them from englishCause() would swap the
    // two.
    case FailureCause::PictureSideTooLong:
        return QStringLiteral("图片太大（%1 × %2 像素）：%3 图片的宽和高不能超过 %4 像素")
            .arg(width(reason), height(reason), reason.pictureFormat.toUpper(), pixels(reason));
    // The limit is %3 here, as there is no format to name.
    case FailureCause::PictureTooManyPixels:
        return QStringLiteral(
                   "图片太大（%1 × %2 像素）：一张图片最多 %3 像素（绘制需 1 吉字节内存）")
            .arg(width(reason), height(reason), pixels(reason));
    case FailureCause::ListTooLarge:
        return QStringLiteral("文件大于 1 兆字节");
    // Worded to follow the opening that FailureReason::chinese() puts before each shard cause, so
    // it is no message on its own as the English is.
    case FailureCause::ShardNotIndexOfCount:
        return QStringLiteral("分片应为“序号/总数”（序号从 1 起，不超过总数）或 auto，而不是“%1”")
            .arg(reason.subject);
    case FailureCause::ShardJobIndexUnusable:
        return QStringLiteral("JOB_COMPLETION_INDEX 为“%1”，且 TESSALY_SHARDS 须给出任务总数")
            .arg(reason.subject);
    // Names only the task ID; the variables that describe the array are left to the English.
    case FailureCause::ShardSlurmTaskUnusable:
        return QStringLiteral("SLURM_ARRAY_TASK_ID“%1”与作业数组不符").arg(reason.subject);
    case FailureCause::ShardNoScheduler:
        return QStringLiteral("未找到调度器给出的分片变量");
    }
    // The same fallback as in englishCause().
    return {};
}
