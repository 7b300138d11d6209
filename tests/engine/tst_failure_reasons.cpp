// What a failed call to Word, or a failed picture, tells the user: in English on the command
// line, in Chinese in the window, each made from the one value.
#include "common/FailureReason.h"
#include "common/WordErrors.h"
#include "engine/automation/DispatchCall.h"
#include "engine/session/AutomationFailure.h"

#include <QTest>

#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace automation;

// Checks the English and Chinese sentences that a FailureReason produces, and how an
// AutomationError is turned into such a reason. Qt Test runs a slot ending in _data first, then
// its namesake once per row, with the columns fetched by name. Two of the table-driven slots go
// through failureFromAutomationError; the others build the reason with its factory functions and
// only read english() and chinese(). Two slots have no table: one sweeps the kinds and causes for
// stray Latin letters in the Chinese, the other checks the empty reason. The slots share no state,
// so their order does not matter.
class FailureReasonsTest : public QObject {
    Q_OBJECT
private slots:
    void fromTheOfficeServer_data() {
        QTest::addColumn<int>("code");  // the call's status
        QTest::addColumn<int>("scode"); // the exception information's code
        // What this number means depends on the code beside it: an errno value for CannotOpen,
        // seconds for a timeout, a signal number for a disconnection. Zero means nothing more is
        // known, and the texts then leave that part out.
        QTest::addColumn<int>("detail");
        // True when the failing call was the one that opens the document. It decides the reading
        // of an exception without a code of its own, as the last two rows show.
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // Held as an int because a streamed value must have exactly the type its column was
        // declared with; the casts in the rows are there for the same reason.
        const int exception = DISP_E_EXCEPTION;
        QTest::newRow("missing") << exception << int(word_error::FileMissing) << 0 << true
                                 << "the file does not exist or cannot be read"
                                 << "文件不存在或无法读取";
        // The program could not open it (no permission, no descriptors left): the system's words.
        QTest::newRow("cannot open") << exception << int(word_error::CannotOpen) << 0 << true
                                     << "the file cannot be opened: General input/output error"
                                     << "无法打开文件";
        // The same code as the row above, now with an errno value. The English stays as it was,
        // since it uses the description, while the Chinese gains the words for EACCES, which it
        // makes from the number.
        QTest::newRow("cannot open, errno")
            << exception << int(word_error::CannotOpen) << EACCES << true
            << "the file cannot be opened: General input/output error"
            << "无法打开文件：权限不够";
        QTest::newRow("empty") << exception << int(word_error::FileEmpty) << 0 << true
                               << "the file is empty"
                               << "文件是空的";
        // The English appends the description after the colon and the Chinese drops it, because
        // the description is English text with no number to translate from.
        QTest::newRow("not Word") << exception << int(word_error::NotWordDocument) << 0 << true
                                  << "not a Word document: General input/output error"
                                  << "不是Word文档";
        // LibreOffice's words stay in the detail, out of what the reader sees.
        QTest::newRow("damaged") << exception << int(word_error::Damaged) << 0 << true
                                 << "damaged or not readable as a Word document"
                                 << "文件已损坏或无法作为Word文档读取";
        QTest::newRow("password") << exception << int(word_error::PasswordProtected) << 0 << true
                                  << "password-protected"
                                  << "文件受密码保护";
        QTest::newRow("too large")
            << exception << int(word_error::TooLarge) << 0 << true << "the file is too large"
            << "文件太大";
        // The status itself says what happened here, so it stands in both code columns. The detail
        // of 180 becomes the seconds in both sentences.
        QTest::newRow("timed out")
            << int(RPC_E_TIMEOUT) << int(RPC_E_TIMEOUT) << 180 << false << "timed out after 180 s"
            << "处理超时（180 秒）";
        // The detail is a signal number. English gives the signal's name alone; Chinese puts its
        // own word for the signal before the name.
        QTest::newRow("crashed") << int(RPC_E_DISCONNECTED) << int(RPC_E_DISCONNECTED)
                                 << int(SIGSEGV) << false << "the office server stopped (SIGSEGV)"
                                 << "Word服务器意外停止（段错误，SIGSEGV）";
        // With no signal number the bracketed part disappears from both texts, rather than naming
        // a signal 0.
        QTest::newRow("ended") << int(RPC_E_DISCONNECTED) << int(RPC_E_DISCONNECTED) << 0 << false
                               << "the office server stopped"
                               << "Word服务器意外停止";
        // Without a code of the server's: Open failing means LibreOffice could not read it.
        QTest::newRow("open, no code")
            << exception << 0 << 0 << true << "damaged or not readable as a Word document"
            << "文件已损坏或无法作为Word文档读取";
        // Differs from the row above only in the opening flag. A later call failing without a code
        // says nothing about the file, so the result is the general failure: the description
        // follows in English and is left out in Chinese.
        QTest::newRow("later call, no code")
            << exception << 0 << 0 << false << "failed: General input/output error"
            << "转换失败";
    }
    void fromTheOfficeServer() {
        QFETCH(int, code);
        QFETCH(int, scode);
        QFETCH(int, detail);
        QFETCH(bool, opening);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        // The description is the automation layer's text: no reason is read back from it.
        const AutomationError error(code, QStringLiteral("General input/output error"), scode,
                                    detail);
        // The conversion under test: it has the status, the exception's code, the detail number
        // and the opening flag to choose a kind from.
        const FailureReason reason = failureFromAutomationError(error, opening);
        QVERIFY(reason.isFailure());
        // The damaged sentence does not show the description, so a comparison of the texts could
        // not tell whether it was lost. This check makes sure it is still kept in the detail
        // field.
        if (reason.kind == FailureKind::Damaged)
            QCOMPARE(reason.detail, QStringLiteral("General input/output error"));
        QCOMPARE(reason.english(), english);
        QCOMPARE(reason.chinese(), chinese);
    }

    // A reason the server gave as a value comes out of the exception as it went in, whatever
    // the code and the description say.
    void theServersValueCrossesTheAutomationBoundaryIntact_data() {
        QTest::addColumn<int>("scode");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<FailureReason>("given");
        // The exception code can say that this is not a Word document but has no room for the
        // cause. Only the carried value can bring OpenDocumentNotText across, and the comparison
        // of causes below depends on that.
        FailureReason notWord =
            FailureReason::because(FailureKind::NotWordDocument, FailureCause::OpenDocumentNotText);
        FailureReason noFolder =
            FailureReason::because(FailureKind::Other, FailureCause::NoDocumentFolder, ENOSPC);
        // Here the code and the value agree on the kind, but EMFILE is found only in the value:
        // the test never sets info.detail, so the error number cannot have come from there.
        FailureReason cannotOpen =
            FailureReason::ofSystemError(FailureKind::CannotOpenDocument, {}, EMFILE);
        QTest::newRow("not Word, opening") << int(word_error::NotWordDocument) << true << notWord;
        // Without the value, Open failing with no code would read as damaged.
        QTest::newRow("no folder, opening") << 0 << true << noFolder;
        QTest::newRow("cannot open, a later call")
            << int(word_error::CannotOpen) << false << cannotOpen;
    }
    void theServersValueCrossesTheAutomationBoundaryIntact() {
        QFETCH(int, scode);
        QFETCH(bool, opening);
        QFETCH(FailureReason, given);
        // The exception information is filled in and copied into the error by hand, so this covers
        // the constructor and the conversion but not the dispatch call that would normally connect
        // them.
        ExcepInfo info;
        info.scode = scode;
        // Deliberately recognisable text: if the conversion fell back on the description, these
        // words would turn up in the English sentence and the last check would fail.
        info.description = QStringLiteral("words that must not be read");
        info.failure = given;
        const AutomationError error(DISP_E_EXCEPTION, info.description, info.scode, info.detail,
                                    info.failure);
        const FailureReason reason = failureFromAutomationError(error, opening);
        // The fields are compared as well as the sentences, since two different values could read
        // the same, for instance when a text leaves out its system error.
        QCOMPARE(reason.kind, given.kind);
        QCOMPARE(reason.cause, given.cause);
        QCOMPARE(reason.systemError, given.systemError);
        QCOMPARE(reason.english(), given.english());
        QCOMPARE(reason.chinese(), given.chinese());
        QVERIFY(!reason.english().contains(QStringLiteral("must not be read")));
    }

    void ofTheOutputFolder_data() {
        QTest::addColumn<FailureReason>("reason");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // The English is written out as the C library words it, so these rows need the system's
        // messages to be in English. The Chinese comes from the number and does not depend on
        // that.
        QTest::newRow("picture") << FailureReason::ofSystemError(FailureKind::CannotWritePicture,
                                                                 "/out/a/1.jpg", ENOSPC)
                                 << "cannot write /out/a/1.jpg: No space left on device"
                                 << "无法写入图片 /out/a/1.jpg：设备上没有空间";
        // A path is given, yet neither sentence shows it: for this kind the wording stands alone.
        QTest::newRow("folder missing")
            << FailureReason::of(FailureKind::OutputFolderMissing, "/out")
            << "the output folder is missing"
            << "输出目录不存在";
        QTest::newRow("folder") << FailureReason::ofSystemError(FailureKind::CannotMakeFolder,
                                                                "/out/a", EACCES)
                                << "cannot make the folder /out/a: Permission denied"
                                << "无法创建文件夹 /out/a：权限不够";
        QTest::newRow("lock") << FailureReason::ofSystemError(FailureKind::CannotLockFolder,
                                                              "/out/a", ENOLCK)
                              << "cannot lock the folder /out/a: No locks available"
                              << "无法锁定文件夹 /out/a：没有可用的锁";
        // English words that came with a failure are the command line's; the window leaves them
        // out rather than reading them.
        QTest::newRow("system words without their number")
            << FailureReason::of(FailureKind::CannotWritePicture, "/out/a/1.jpg",
                                 QString::fromLocal8Bit(std::strerror(EROFS)))
            << "cannot write /out/a/1.jpg: Read-only file system"
            << "无法写入图片 /out/a/1.jpg";
        // The fourth argument is the reason's number, read according to the kind: a signal here, a
        // page in the row for a page that was not drawn. The empty path and detail add nothing to
        // the sentence.
        QTest::newRow("server stopped by a signal")
            << FailureReason::of(FailureKind::ServerStopped, {}, {}, SIGKILL)
            << "the office server stopped (SIGKILL)"
            << "Word服务器意外停止（已杀死，SIGKILL）";
        QTest::newRow("a folder left behind")
            << FailureReason::ofSystemError(FailureKind::CannotRemoveFolder,
                                            "/tmp/tessaly-office-7-a", EBUSY)
            << "cannot remove the folder /tmp/tessaly-office-7-a: Device or resource busy"
            << "无法删除文件夹 /tmp/tessaly-office-7-a：设备或资源忙";
        QTest::newRow("link") << FailureReason::of(FailureKind::LinkNotFollowed, "/out/a")
                              << "/out/a is a symbolic link, which is not followed"
                              << "/out/a 是符号链接，不会跟随";
        QTest::newRow("page") << FailureReason::of(FailureKind::PageNotDrawn, {}, {}, 3)
                              << "page 3 could not be drawn"
                              << "第 3 页无法绘制";
        // The detail is free English text with no cause or number behind it, so the Chinese stops
        // after its opening words. Giving a FailureCause instead is what lets the window say why,
        // as the table of causes shows.
        QTest::newRow("start") << FailureReason::of(FailureKind::CannotStartServer, {},
                                                    "no Landlock in this kernel")
                               << "the office server cannot be started: no Landlock in this kernel"
                               << "无法启动Word服务器";
    }
    void ofTheOutputFolder() {
        QFETCH(FailureReason, reason);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(reason.english(), english);
        QCOMPARE(reason.chinese(), chinese);
    }

    // The window shows the system's error in Chinese from its number; the command line keeps
    // the system's own text.
    void systemErrorsReadInChinese_data() {
        // Each row pairs an errno value with the Chinese phrase expected after the colon. A number
        // added to the translation needs a row here, as the test takes its expectations only from
        // this table.
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("ENOSPC") << ENOSPC << "设备上没有空间";
        QTest::newRow("EACCES") << EACCES << "权限不够";
        QTest::newRow("EPERM") << EPERM << "不允许的操作";
        QTest::newRow("EROFS") << EROFS << "只读文件系统";
        QTest::newRow("EEXIST") << EEXIST << "文件已存在";
        QTest::newRow("ENOENT") << ENOENT << "没有那个文件或目录";
        QTest::newRow("ENOTDIR") << ENOTDIR << "不是目录";
        QTest::newRow("ELOOP") << ELOOP << "符号连接的层数过多";
        QTest::newRow("EMFILE") << EMFILE << "打开的文件过多";
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "文件名过长";
        QTest::newRow("EIO") << EIO << "输入/输出错误";
        QTest::newRow("EDQUOT") << EDQUOT << "超出磁盘限额";
    }
    void systemErrorsReadInChinese() {
        QFETCH(int, error);
        QFETCH(QString, chinese);
        const FailureReason reason =
            FailureReason::ofSystemError(FailureKind::CannotWritePicture, "/out/a/1.jpg", error);
        // The expected English is built from strerror at run time, so this comparison follows
        // whatever wording the C library gives for the number instead of repeating it.
        QCOMPARE(reason.english(),
                 "cannot write /out/a/1.jpg: " + QString::fromLocal8Bit(std::strerror(error)));
        // The Chinese sentence joins its parts with a full-width colon, not the ASCII colon and
        // space of the English.
        QCOMPARE(reason.chinese(), "无法写入图片 /out/a/1.jpg：" + chinese);
    }

    // What the office server, its client and the picture writer know of why, as each edge says
    // it: a few rows per family of causes.
    void causesInBothLanguages_data() {
        QTest::addColumn<FailureReason>("reason");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        // Builds a failed start with a given cause. The factory takes only the kind, the cause and
        // the system error, so number and path are set afterwards; the number is a signal, a count
        // of seconds or a status code, depending on the cause.
        const auto start = [](FailureCause cause, int error = 0, int number = 0,
                              const QString& path = {}) {
            FailureReason reason =
                FailureReason::because(FailureKind::CannotStartServer, cause, error);
            reason.number = number;
            reason.causePath = path;
            return reason;
        };
        const QString cannotStart = QStringLiteral("the office server cannot be started: ");
        const QString startCn = QStringLiteral("无法启动Word服务器：");
        // The client's side of a start.
        QTest::newRow("server killed while starting")
            << start(FailureCause::ServerEndedWhileStarting, 0, SIGKILL)
            << cannotStart + "the office server stopped (SIGKILL)"
            << startCn + "Word服务器意外停止（已杀死，SIGKILL）";
        // Signal 40 has no name of its own to show, so both languages fall back on the number. The
        // row above shows the named form, with SIGKILL.
        QTest::newRow("server ended by a numbered signal")
            << start(FailureCause::ServerEndedWhileStarting, 0, 40)
            << cannotStart + "the office server stopped (signal 40)"
            << startCn + "Word服务器意外停止（信号 40）";
        // Number 0 means that no signal is known, and the brackets go. The addition binds more
        // tightly than the stream operator, so each joined sentence arrives as one column value
        // without parentheses.
        QTest::newRow("server ended")
            << start(FailureCause::ServerEndedWhileStarting)
            << cannotStart + "the office server stopped" << startCn + "Word服务器意外停止";
        // For this cause the number is the time limit in seconds.
        QTest::newRow("start time limit") << start(FailureCause::OfficeStartTimedOut, 0, 60)
                                          << cannotStart + "LibreOffice did not start within 60 s"
                                          << startCn + "LibreOffice 未能在 60 秒内启动";
        QTest::newRow("program not run")
            << start(FailureCause::ServerNotRun, EACCES)
            << cannotStart + "tessaly-office could not be started: Permission denied"
            << startCn + "Word服务器程序 tessaly-office 无法运行：权限不够";
        QTest::newRow("no private folder")
            << start(FailureCause::NoServerFolder, ENOSPC)
            << cannotStart + "no private folder for the office server: No space left on device"
            << startCn + "无法为Word服务器创建私有文件夹：设备上没有空间";
        QTest::newRow("no channel") << start(FailureCause::NoServerChannel, EMFILE)
                                    << cannotStart + "no channel to the office server: Too many "
                                                     "open files"
                                    << startCn + "无法与Word服务器建立连接：打开的文件过多";
        QTest::newRow("program missing") << start(FailureCause::ServerProgramMissing)
                                         << cannotStart + "tessaly-office was not found"
                                         << startCn + "找不到Word服务器程序 tessaly-office";
        QTest::newRow("program ending")
            << start(FailureCause::ProgramEnding) << cannotStart + "the program is ending"
            << startCn + "程序正在退出";
        // The status code is negative once cast to int, yet the text must show it as eight
        // unsigned hexadecimal digits, 0x80040154.
        QTest::newRow("no automation server")
            << start(FailureCause::AutomationRefused, 0, int(REGDB_E_CLASSNOTREG))
            << cannotStart + "Word.Application cannot be created (0x80040154)"
            << startCn + "无法创建Word应用程序对象（0x80040154）";
        // The server's side of a start.
        QTest::newRow("no LibreOffice")
            << start(FailureCause::OfficeNotInstalled, 0, 0, "/opt/lo/program")
            << cannotStart + "LibreOffice is not installed (/opt/lo/program is missing): install "
                             "the libreoffice-writer package"
            << startCn +
                   "未安装LibreOffice（缺少 /opt/lo/program），请安装 libreoffice-writer 软件包";
        QTest::newRow("LibreOffice did not start")
            << start(FailureCause::OfficeNotStarted)
            << cannotStart + "the office server could not start LibreOffice"
            << startCn + "Word服务器无法启动LibreOffice";
        QTest::newRow("kit not loaded")
            << start(FailureCause::OfficeKitNotStarted, 0, 0, "/opt/lo/program")
            << cannotStart + "LibreOffice could not be started from /opt/lo/program"
            << startCn + "无法从 /opt/lo/program 启动LibreOffice";
        // The English also names the kernel that is needed; the Chinese says only that the kernel
        // offers no such confinement. The two texts need not match clause for clause.
        QTest::newRow("no Landlock")
            << start(FailureCause::NoLandlock)
            << cannotStart + "the office server cannot confine itself: the kernel offers no "
                             "Landlock file-system confinement (Linux 5.13 or later with "
                             "Landlock enabled is needed)"
            << startCn + "Word服务器无法限制自身的文件访问：系统内核不提供Landlock文件访问限制";
        // Uses both extras of a cause: causePath says what could not be opened, and the system
        // error follows after a second colon.
        QTest::newRow("a path the confinement cannot open")
            << start(FailureCause::ConfinementPathUnopenable, EACCES, 0, "/usr/share/fonts")
            << cannotStart + "the office server cannot confine itself: /usr/share/fonts cannot "
                             "be opened: Permission denied"
            << startCn + "Word服务器无法限制自身的文件访问：无法打开 /usr/share/fonts：权限不够";
        // What the contents are instead of a Word document.
        const auto notWord = [](FailureCause cause) {
            return FailureReason::because(FailureKind::NotWordDocument, cause);
        };
        QTest::newRow("contents of no kind")
            << notWord(FailureCause::NoConvertibleContents)
            << "not a Word document: the contents are of no kind that converts (Word, RTF, "
               "OpenDocument text, WPS)"
            << "不是Word文档：内容不是可转换的文档（Word、RTF、OpenDocument文字、WPS）";
        QTest::newRow("a spreadsheet package")
            << notWord(FailureCause::OpenDocumentNotText)
            << "not a Word document: an OpenDocument file that is not text"
            << "不是Word文档：OpenDocument文件不是文字文档";
        QTest::newRow("a compound file of another kind")
            << notWord(FailureCause::CompoundFileWithoutWord)
            << "not a Word document: a compound file holding no Word document"
            << "不是Word文档：复合文件中没有Word文档";
        // The picture writer and the output folder.
        const auto picture = [](FailureCause cause) {
            FailureReason reason = FailureReason::because(FailureKind::CannotWritePicture, cause);
            reason.subject = QStringLiteral("/out/a/1.jpg");
            return reason;
        };
        QTest::newRow("not a regular file")
            << picture(FailureCause::NotRegularFileInTheWay)
            << "cannot write /out/a/1.jpg: something that is not a regular file has that name"
            << "无法写入图片 /out/a/1.jpg：已有同名的非普通文件";
        QTest::newRow("not encoded") << picture(FailureCause::PictureNotEncoded)
                                     << "cannot write /out/a/1.jpg: the picture could not be "
                                        "encoded"
                                     << "无法写入图片 /out/a/1.jpg：图片无法编码";
        // A picture refused for its size, before it is drawn.
        const auto tooLarge = [](FailureCause cause, QSize size, const QString& format, int limit) {
            FailureReason reason =
                FailureReason::about(FailureKind::CannotWritePicture, "/out/a/1." + format, cause);
            reason.pictureSize = size;
            reason.pictureFormat = format;
            reason.number = limit;
            return reason;
        };
        // One pixel over the limit in width only: 16384 against 16383. The limit is printed with a
        // thousands separator and the picture's size without one.
        QTest::newRow("wider than WebP holds")
            << tooLarge(FailureCause::PictureSideTooLong, QSize(16384, 10), "webp", 16383)
            << "cannot write /out/a/1.webp: the picture would be 16384 x 10 pixels, over the "
               "16,383 pixels a side that WEBP allows"
            << "无法写入图片 /out/a/1.webp：图片太大（16384 × 10 像素）：WEBP "
               "图片的宽和高不能超过 16,383 像素";
        // The same cause reached through the height, 65536 against 65535, with a width far below
        // the limit: the wording speaks of a side, so it fits either direction.
        QTest::newRow("taller than JPEG holds")
            << tooLarge(FailureCause::PictureSideTooLong, QSize(100, 65536), "jpg", 65535)
            << "cannot write /out/a/1.jpg: the picture would be 100 x 65536 pixels, over the "
               "65,535 pixels a side that JPG allows"
            << "无法写入图片 /out/a/1.jpg：图片太大（100 × 65536 像素）：JPG "
               "图片的宽和高不能超过 65,535 像素";
        // The limit here is on the area: 16384 x 16384 is 268,435,456 pixels, so one more row of
        // 16384 goes over. At four bytes a pixel that limit comes to exactly 1 GiB, the figure in
        // the text.
        QTest::newRow("over the memory bound")
            << tooLarge(FailureCause::PictureTooManyPixels, QSize(16384, 16385), "png", 268435456)
            << "cannot write /out/a/1.png: the picture would be 16384 x 16385 pixels, over the "
               "268,435,456 pixels (1 GiB to draw) that one picture may have"
            << "无法写入图片 /out/a/1.png：图片太大（16384 × 16385 "
               "像素）：一张图片最多 268,435,456 像素（绘制需 1 吉字节内存）";
        FailureReason inTheWay =
            FailureReason::because(FailureKind::CannotMakeFolder, FailureCause::FileInTheWay);
        inTheWay.subject = QStringLiteral("/out/a");
        QTest::newRow("a file in the way")
            << inTheWay << "cannot make the folder /out/a: a file of that name is in the way"
            << "无法创建文件夹 /out/a：已有同名的文件";
        // The general kind has no subject, so its opening words are followed directly by the
        // cause.
        QTest::newRow("out of memory")
            << FailureReason::because(FailureKind::Other, FailureCause::OutOfMemory)
            << "failed: out of memory"
            << "转换失败：内存不足";
    }
    void causesInBothLanguages() {
        QFETCH(FailureReason, reason);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(reason.english(), english);
        QCOMPARE(reason.chinese(), chinese);
    }

    // Whatever kind of failure and whatever English came with it, the window's text has no
    // English words: what it cannot give in Chinese it leaves out.
    void noEnglishReachesTheWindow() {
        // Names and codes that may stay in Latin letters within a Chinese sentence. The order
        // matters, because the first alternative that matches wins: with LibreOffice ahead of
        // LibreOffice Writer, the word Writer would be left over and reported as English. A new
        // product or format name in the Chinese texts must be added here.
        const QRegularExpression names(
            QStringLiteral("Word|LibreOffice "
                           "Writer|LibreOffice|libreoffice-writer|tessaly-office|Landlock|"
                           "OpenDocument|Office Open "
                           "XML|RTF|WPS|SIG[A-Z]+|0x[0-9a-f]{8}|[A-Z][A-Z_]{3,}|I/N|auto"));
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        // Walks the enumeration by number, which relies on the values being contiguous and on
        // lastFailureKind naming the final one. A kind added after it without moving it would go
        // unchecked.
        for (int kind = int(FailureKind::FileMissing); kind <= int(lastFailureKind); ++kind) {
            // English details of several shapes, tried with every kind in the range: a general
            // message, a bare signal name, a whole sentence and a cut-off system message.
            for (const char* detail : {"General input/output error", "SIGSEGV",
                                       "the office server stopped (SIGBUS)", "No such file"}) {
                const FailureReason reason =
                    FailureReason::of(FailureKind(kind), "/out/a", detail, 3);
                QString text = reason.chinese();
                // The path is the user's own text and may hold Latin letters, so it is taken out
                // first, then the permitted names. Any letter still left is English that slipped
                // through, and the message prints the untouched sentence to show where.
                text.remove(QStringLiteral("/out/a")).remove(names);
                QVERIFY2(!text.contains(latin), qPrintable(reason.chinese()));
            }
        }
        // Every cause, with a path and a system error of its own.
        for (int cause = int(FailureCause::None) + 1; cause <= int(lastFailureCause); ++cause) {
            // The kind is the same throughout, even for causes that belong to pictures or
            // contents, because only the explanation after the colon is being examined. EIO, the
            // path and the number are there for causes that use them.
            FailureReason reason =
                FailureReason::because(FailureKind::CannotStartServer, FailureCause(cause), EIO);
            reason.causePath = QStringLiteral("/out/a");
            reason.number = 9;
            // A cause with no wording would pass the letter check below unnoticed, so emptiness is
            // tested first in both languages. Each message prints the other language's sentence,
            // which helps to tell which cause lacks its text.
            QVERIFY2(!reason.whyInChinese().isEmpty(), qPrintable(reason.english()));
            QVERIFY2(!reason.whyInEnglish().isEmpty(), qPrintable(reason.chinese()));
            QString text = reason.chinese();
            text.remove(QStringLiteral("/out/a")).remove(names);
            QVERIFY2(!text.contains(latin), qPrintable(reason.chinese()));
        }
    }

    void noReasonSaysNothing() {
        // A default-constructed reason stands for no failure, and both sentences must then be
        // empty rather than fall back on the general wording.
        const FailureReason none;
        QVERIFY(!none.isFailure());
        QVERIFY(none.english().isEmpty() && none.chinese().isEmpty());
    }
};

// Runs with a core application only, so no display is needed. The moc output is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(FailureReasonsTest)
#include "tst_failure_reasons.moc"
