// What a failed call to Word, or a failed picture, tells the user: in English on the command
// line, in Chinese in the window.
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

class FailureReasonsTest : public QObject {
    Q_OBJECT
private slots:
    void fromTheOfficeServer_data() {
        QTest::addColumn<int>("code");  // the call's status
        QTest::addColumn<int>("scode"); // the exception information's code
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        const int exception = DISP_E_EXCEPTION;
        QTest::newRow("missing") << exception << int(word_error::FileMissing) << 0 << true
                                 << "the file does not exist or cannot be read"
                                 << "文件不存在或无法读取";
        // The program could not open it (no permission, no descriptors left): the system's words.
        QTest::newRow("cannot open") << exception << int(word_error::CannotOpen) << 0 << true
                                     << "the file cannot be opened: General input/output error"
                                     << "无法打开文件";
        QTest::newRow("cannot open, errno")
            << exception << int(word_error::CannotOpen) << EACCES << true
            << "the file cannot be opened: General input/output error"
            << "无法打开文件：权限不够";
        QTest::newRow("empty") << exception << int(word_error::FileEmpty) << 0 << true
                               << "the file is empty"
                               << "文件是空的";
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
        QTest::newRow("timed out")
            << int(RPC_E_TIMEOUT) << int(RPC_E_TIMEOUT) << 180 << false << "timed out after 180 s"
            << "处理超时（180 秒）";
        QTest::newRow("crashed") << int(RPC_E_DISCONNECTED) << int(RPC_E_DISCONNECTED)
                                 << int(SIGSEGV) << false << "the office server stopped (SIGSEGV)"
                                 << "Word服务器意外停止（段错误，SIGSEGV）";
        QTest::newRow("ended") << int(RPC_E_DISCONNECTED) << int(RPC_E_DISCONNECTED) << 0 << false
                               << "the office server stopped"
                               << "Word服务器意外停止";
        // Without a code of the server's: Open failing means LibreOffice could not read it.
        QTest::newRow("open, no code")
            << exception << 0 << 0 << true << "damaged or not readable as a Word document"
            << "文件已损坏或无法作为Word文档读取";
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
        const AutomationError error(code, QStringLiteral("General input/output error"), scode,
                                    detail);
        const FailureReason reason = failureFromAutomationError(error, opening);
        QVERIFY(reason.isFailure());
        if (reason.kind == FailureKind::Damaged)
            QCOMPARE(reason.detail, QStringLiteral("General input/output error"));
        QCOMPARE(reason.english(), english);
        QCOMPARE(reason.chinese(), chinese);
    }

    void ofTheOutputFolder_data() {
        QTest::addColumn<FailureReason>("reason");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        QTest::newRow("picture") << FailureReason::of(FailureKind::CannotWritePicture,
                                                      "/out/a/1.jpg", "No space left on device")
                                 << "cannot write /out/a/1.jpg: No space left on device"
                                 << "无法写入图片 /out/a/1.jpg：设备上没有空间";
        QTest::newRow("folder missing")
            << FailureReason::of(FailureKind::OutputFolderMissing, "/out")
            << "the output folder is missing"
            << "输出目录不存在";
        QTest::newRow("folder") << FailureReason::of(FailureKind::CannotMakeFolder, "/out/a",
                                                     "Permission denied")
                                << "cannot make the folder /out/a: Permission denied"
                                << "无法创建文件夹 /out/a：权限不够";
        QTest::newRow("lock") << FailureReason::ofSystemError(FailureKind::CannotLockFolder,
                                                              "/out/a", ENOLCK)
                              << "cannot lock the folder /out/a: No locks available"
                              << "无法锁定文件夹 /out/a：没有可用的锁";
        QTest::newRow("link") << FailureReason::of(FailureKind::LinkNotFollowed, "/out/a")
                              << "/out/a is a symbolic link, which is not followed"
                              << "/out/a 是符号链接，不会跟随";
        QTest::newRow("page") << FailureReason::of(FailureKind::PageNotDrawn, {}, {}, 3)
                              << "page 3 could not be drawn"
                              << "第 3 页无法绘制";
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
        QCOMPARE(reason.english(),
                 "cannot write /out/a/1.jpg: " + QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(reason.chinese(), "无法写入图片 /out/a/1.jpg：" + chinese);
    }

    // What the office server, its client and the picture writer say, as the window says it.
    void knownDetailsReadInChinese_data() {
        QTest::addColumn<FailureReason>("reason");
        QTest::addColumn<QString>("chinese");
        const auto start = [](const char* why) {
            return FailureReason::of(FailureKind::CannotStartServer, {}, why);
        };
        QTest::newRow("server killed")
            << start("the office server stopped (SIGKILL)")
            << "无法启动Word服务器：Word服务器意外停止（已杀死，SIGKILL）";
        QTest::newRow("server ended by a numbered signal")
            << start("the office server stopped (signal 40)")
            << "无法启动Word服务器：Word服务器意外停止（信号 40）";
        QTest::newRow("server ended")
            << start("the office server stopped") << "无法启动Word服务器：Word服务器意外停止";
        QTest::newRow("start time limit") << start("LibreOffice did not start within 60 s")
                                          << "无法启动Word服务器：LibreOffice 未能在 60 秒内启动";
        QTest::newRow("program not run")
            << start("tessaly-office could not be started: Permission denied")
            << "无法启动Word服务器：Word服务器程序 tessaly-office 无法运行：权限不够";
        QTest::newRow("no LibreOffice") << start("the office server could not start LibreOffice")
                                        << "无法启动Word服务器：Word服务器无法启动LibreOffice";
        QTest::newRow("program ending")
            << start("the program is ending") << "无法启动Word服务器：程序正在退出";
        QTest::newRow("call time limit")
            << FailureReason::of(FailureKind::Other, {},
                                 "The office server did not answer within 180 s.")
            << "转换失败：Word服务器在 180 秒内没有响应";
        QTest::newRow("not a regular file")
            << FailureReason::of(FailureKind::CannotWritePicture, "/out/a/1.jpg",
                                 "something that is not a regular file has that name")
            << "无法写入图片 /out/a/1.jpg：已有同名的非普通文件";
        QTest::newRow("a file in the way")
            << FailureReason::of(FailureKind::CannotMakeFolder, "/out/a",
                                 "a file of that name is in the way")
            << "无法创建文件夹 /out/a：已有同名的文件";
        QTest::newRow("system text without its number")
            << FailureReason::of(FailureKind::CannotWritePicture, "/out/a/1.jpg",
                                 QString::fromLocal8Bit(std::strerror(EROFS)))
            << "无法写入图片 /out/a/1.jpg：只读文件系统";
        QTest::newRow("out of memory")
            << FailureReason::of(FailureKind::Other, {}, "out of memory") << "转换失败：内存不足";
        const auto notWord = [](const char* what) {
            return FailureReason::of(FailureKind::NotWordDocument, {}, what);
        };
        QTest::newRow("contents of no kind")
            << notWord("the contents are of no kind that converts (Word, RTF, OpenDocument text, "
                       "WPS)")
            << "不是Word文档：内容不是可转换的文档（Word、RTF、OpenDocument文字、WPS）";
        QTest::newRow("a spreadsheet package") << notWord("an OpenDocument file that is not text")
                                               << "不是Word文档：OpenDocument文件不是文字文档";
        QTest::newRow("a compound file of another kind")
            << notWord("a compound file holding no Word document")
            << "不是Word文档：复合文件中没有Word文档";
    }
    void knownDetailsReadInChinese() {
        QFETCH(FailureReason, reason);
        QFETCH(QString, chinese);
        QCOMPARE(reason.chinese(), chinese);
    }

    // Whatever kind of failure and whatever English came with it, the window's text has no
    // English words: what it cannot give in Chinese it leaves out.
    void noEnglishReachesTheWindow() {
        const QRegularExpression names(QStringLiteral("Word|LibreOffice|tessaly-office|SIG[A-Z]+"));
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        for (int kind = int(FailureKind::FileMissing); kind <= int(FailureKind::Other); ++kind) {
            for (const char* detail : {"General input/output error", "SIGSEGV",
                                       "the office server stopped (SIGBUS)", "No such file"}) {
                const FailureReason reason =
                    FailureReason::of(FailureKind(kind), "/out/a", detail, 3);
                QString text = reason.chinese();
                text.remove(QStringLiteral("/out/a")).remove(names);
                QVERIFY2(!text.contains(latin), qPrintable(reason.chinese()));
            }
        }
    }

    void noReasonSaysNothing() {
        const FailureReason none;
        QVERIFY(!none.isFailure());
        QVERIFY(none.english().isEmpty() && none.chinese().isEmpty());
    }
};

QTEST_GUILESS_MAIN(FailureReasonsTest)
#include "tst_failure_reasons.moc"
