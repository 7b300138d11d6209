// What a failed call to Word, or a failed picture, tells the user: in English on the command
// line, in Chinese in the window.
#include "AutomationFailure.h"
#include "FailureReason.h"
#include "WordErrors.h"
#include "automation/DispatchCall.h"

#include <QTest>

#include <csignal>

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
                                     << "无法打开文件：General input/output error";
        QTest::newRow("empty") << exception << int(word_error::FileEmpty) << 0 << true
                               << "the file is empty"
                               << "文件是空的";
        QTest::newRow("not Word") << exception << int(word_error::NotWordDocument) << 0 << true
                                  << "not a Word document"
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
                                 << "Word服务器意外停止（SIGSEGV）";
        QTest::newRow("ended") << int(RPC_E_DISCONNECTED) << int(RPC_E_DISCONNECTED) << 0 << false
                               << "the office server stopped"
                               << "Word服务器意外停止";
        // Without a code of the server's: Open failing means LibreOffice could not read it.
        QTest::newRow("open, no code")
            << exception << 0 << 0 << true << "damaged or not readable as a Word document"
            << "文件已损坏或无法作为Word文档读取";
        QTest::newRow("later call, no code")
            << exception << 0 << 0 << false << "failed: General input/output error"
            << "转换失败：General input/output error";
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
                                 << "无法写入图片 /out/a/1.jpg：No space left on device";
        QTest::newRow("folder missing")
            << FailureReason::of(FailureKind::OutputFolderMissing, "/out")
            << "the output folder is missing"
            << "输出目录不存在";
        QTest::newRow("folder") << FailureReason::of(FailureKind::CannotMakeFolder, "/out/a",
                                                     "Permission denied")
                                << "cannot make the folder /out/a: Permission denied"
                                << "无法创建文件夹 /out/a：Permission denied";
        QTest::newRow("link") << FailureReason::of(FailureKind::LinkNotFollowed, "/out/a")
                              << "/out/a is a symbolic link, which is not followed"
                              << "/out/a 是符号链接，不会跟随";
        QTest::newRow("page") << FailureReason::of(FailureKind::PageNotDrawn, {}, {}, 3)
                              << "page 3 could not be drawn"
                              << "第 3 页无法绘制";
        QTest::newRow("start") << FailureReason::of(FailureKind::CannotStartServer, {},
                                                    "no Landlock in this kernel")
                               << "the office server cannot be started: no Landlock in this kernel"
                               << "无法启动Word服务器：no Landlock in this kernel";
    }
    void ofTheOutputFolder() {
        QFETCH(FailureReason, reason);
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        QCOMPARE(reason.english(), english);
        QCOMPARE(reason.chinese(), chinese);
    }

    void noReasonSaysNothing() {
        const FailureReason none;
        QVERIFY(!none.isFailure());
        QVERIFY(none.english().isEmpty() && none.chinese().isEmpty());
    }
};

QTEST_GUILESS_MAIN(FailureReasonsTest)
#include "tst_failure_reasons.moc"
