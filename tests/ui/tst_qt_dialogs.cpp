// What Qt draws in the window's place: message boxes and the file dialogs, in Chinese and with
// room for what they show.
#include "ui/DialogPrompter.h"
#include "ui/QtChineseTranslation.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace {

// Window managers draw the window icon and up to four buttons beside the caption, some 150
// pixels in all, in a bold face about the size of the dialog text or a little larger.
constexpr int kTitleBarButtons = 150;

// Measures the caption in bold at 1.2 times the application font's point size, so a 10-point font
// is measured at 12 points. The result is the text alone; the caller adds kTitleBarButtons for the
// icon and buttons. The application font must be sized in points, because pointSizeF() is -1 for a
// font sized in pixels.
int captionWidth(const QString& caption) {
    QFont title = QApplication::font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    return QFontMetrics(title).horizontalAdvance(caption);
}

// Runs `prompt`, which puts up a modal dialog of type T, hands the dialog to `look` once it is
// up and closes it.
template <typename T>
void lookAtModal(const std::function<void()>& prompt, const std::function<void(T&)>& look) {
    // Set only when the dialog that came up really is a T, so the check at the end catches a
    // prompt that showed nothing or something else.
    bool seen = false;
    // Queued before `prompt` is called, because `prompt` blocks in the dialog's own event loop and
    // that loop is what fires the timer. The captured references stay valid as long as this
    // function is still inside `prompt`.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen = true;
        // A failed check inside `look` returns only from `look`, so reject() still runs and
        // `prompt` can come back.
        look(*dialog);
        dialog->reject();
    });
    prompt();
    QVERIFY(seen);
}

} // namespace

// Each `_data` slot supplies the rows for the test of the same name, and Qt Test calls init()
// again before every row.
class QtDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void messageBoxesShowTheirCaptionWhole_data();
    void messageBoxesShowTheirCaptionWhole();
    void warningNamesWhatItIsAbout();
    void standardButtonsSpeakChinese();
    void fileTypesSpeakChinese();
    void fileDialogGivesItsColumnsRoom_data();
    void fileDialogGivesItsColumnsRoom();
};

void QtDialogsTest::initTestCase() {
    // The file dialog keeps its column sizes in the user's settings; the tests keep theirs apart
    // and start each time from Qt's own.
    QStandardPaths::setTestModeEnabled(true);
    // Must come before any dialog is built, as Qt looks up its texts while building them. If this
    // fails, Qt Test runs none of the test functions.
    QVERIFY(QtChineseTranslation::install(*qApp));
}

// Removing the key drops the whole group beneath it. Without this, column widths saved by the file
// dialog of one row could be restored in the next, and the result would depend on the order of the
// tests.
void QtDialogsTest::init() {
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .remove(QStringLiteral("FileDialog"));
}

// Two captions times four kinds of box give eight rows. With the short caption the message decides
// the width of most boxes; with the long one the caption has to.
void QtDialogsTest::messageBoxesShowTheirCaptionWhole_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    const QString longName = QStringLiteral("tessaly-renamed-by-the-user-for-this-desktop");
    for (const QString& caption : {QStringLiteral("tessaly"), longName}) {
        const QByteArray prefix = caption == longName ? "long caption, " : "short caption, ";
        QTest::newRow(prefix + "notice") << caption << "notice" << QStringLiteral("删除成功");
        QTest::newRow(prefix + "yes/no")
            << caption << "yes/no" << QStringLiteral("您确定要退出吗 ?");
        QTest::newRow(prefix + "ok/cancel")
            << caption << "ok/cancel" << QStringLiteral("确定清空列表吗");
        QTest::newRow(prefix + "warning")
            << caption << "warning" << QStringLiteral("缓存图像文件失败！");
    }
}

// Sets the application name to the caption under test, opens the box for `kind` and copies its
// measurements out while it is up. The comparisons come after the old name is back, so a failed
// one does not leave the changed name to later tests.
void QtDialogsTest::messageBoxesShowTheirCaptionWhole() {
    QFETCH(QString, caption);
    QFETCH(QString, kind);
    QFETCH(QString, text);

    const QString previous = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(caption);
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));

    int width = 0;
    QString title;
    QList<Qt::Alignment> alignments;
    int mostLines = 0;
    bool buttonsCentred = false;
    QList<int> offCentre;
    // Shared by all four kinds: lookAtModal calls it for the three that block, and the warning
    // branch calls it directly.
    const std::function<void(QMessageBox&)> look = [&](QMessageBox& box) {
        width = box.width();
        title = box.windowTitle();
        // The icon's label holds a pixmap and no text, so it is passed over, as are labels that
        // are hidden.
        for (const QLabel* label : box.findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->isVisible()) {
                alignments << label->alignment();
                // The text is centred in its label; the label must be centred in the box.
                const QRect inBox(label->mapTo(&box, QPoint()), label->size());
                // QRect::right() is left + width - 1, hence the + 1. In a box 200 px wide, a label
                // from 20 to 179 gives 20 + 179 + 1 - 200 = 0; one from 22 to 181 gives 4, which
                // means 2 px to the right of the middle.
                offCentre << (inBox.left() + inBox.right() + 1) - box.width();
                // Whole lines that fit the label's height: 51 px at a line spacing of 17 px counts
                // as 3. The largest count over the message and its detail is kept.
                mostLines = qMax(mostLines, label->contentsRect().height() /
                                                QFontMetrics(label->font()).lineSpacing());
            }
        buttonsCentred = box.findChild<QDialogButtonBox*>()->centerButtons();
    };
    if (kind == "notice") {
        lookAtModal<QMessageBox>([&] { DialogPrompter().information(&owner, text); }, look);
    } else if (kind == "yes/no") {
        lookAtModal<QMessageBox>([&] { DialogPrompter().questionYesNo(&owner, text); }, look);
    } else if (kind == "ok/cancel") {
        lookAtModal<QMessageBox>([&] { DialogPrompter().questionOkCancel(&owner, text); }, look);
    } else {
        // This call returns while the box is still up, so there is no blocked prompt to look into:
        // the test waits for the box to show, measures it and closes it itself. The path in the
        // detail is much longer than the message, which puts the three-line limit below to the
        // test.
        QMessageBox* box = DialogPrompter().warningWithoutWaiting(
            &owner, text,
            QStringLiteral("无法写入图片 /home/user/我的 文档 2024/输出图片/第一季度 报告 "
                           "很长的标题名称/12.jpg：No space left on device"),
            [] {});
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        look(*box);
        box->close();
    }
    QCoreApplication::setApplicationName(previous);

    QCOMPARE(title, caption);
    // A caption measured at 300 px needs a box of at least 450 px.
    QVERIFY2(
        width >= captionWidth(caption) + kTitleBarButtons,
        qPrintable(
            QStringLiteral("%1 px for a caption of %2 px").arg(width).arg(captionWidth(caption))));
    // With no label found, the loops below would pass without having checked anything.
    QVERIFY(!alignments.isEmpty());
    for (Qt::Alignment alignment : alignments)
        QCOMPARE(alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(buttonsCentred);
    // Twice the distance from the middle: a pixel of rounding either way.
    for (int offset : offCentre)
        QVERIFY2(qAbs(offset) <= 2,
                 qPrintable(QStringLiteral("%1 px off centre").arg(offset / 2.0)));
    // A long detail widens the box rather than running down it word by word.
    QVERIFY2(mostLines <= 3, qPrintable(QString::number(mostLines)));
}

// The engine's message keeps its own text and icon; what it is about comes under it.
void QtDialogsTest::warningNamesWhatItIsAbout() {
    QWidget owner;
    const QString detail = QStringLiteral("无法写入图片 /out/报告/3.png：No space left on device");
    bool dismissed = false;
    // The callback writes to a local variable, so the test stays in this function until it has
    // run.
    QMessageBox* box = DialogPrompter().warningWithoutWaiting(
        &owner, QStringLiteral("缓存图像文件失败！"), detail, [&] { dismissed = true; });
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("缓存图像文件失败！"));
    QCOMPARE(box->informativeText(), detail);
    QCOMPARE(box->icon(), QMessageBox::Warning);
    // Clicking the real button takes the same path as a user's answer, which must end in the
    // callback.
    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(dismissed);
}

// Copies the two button texts out while the question is open and compares them here, where a
// failure ends the test function itself.
void QtDialogsTest::standardButtonsSpeakChinese() {
    QWidget owner;
    QStringList buttons;
    lookAtModal<QMessageBox>(
        [&] { DialogPrompter().questionYesNo(&owner, QStringLiteral("您确定要退出吗 ?")); },
        [&](QMessageBox& box) {
            buttons << box.button(QMessageBox::Yes)->text() << box.button(QMessageBox::No)->text();
        });
    // text() returns the caption with its shortcut marker, so the ampersands belong to the
    // expected strings.
    QCOMPARE(buttons, (QStringList{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)")}));
}

// Qt 6 names file types under another context than the catalogue of Qt's own translation.
void QtDialogsTest::fileTypesSpeakChinese() {
    // The provider is asked about a folder that really exists, since it inspects the path to tell
    // folders from files.
    QTemporaryDir root;
    QAbstractFileIconProvider provider;
    QCOMPARE(provider.type(QFileInfo(root.path())), QStringLiteral("文件夹"));
}

void QtDialogsTest::fileDialogGivesItsColumnsRoom_data() {
    QTest::addColumn<bool>("forFolders");
    QTest::newRow("adding a document") << false;
    QTest::newRow("choosing the output folder") << true;
}

// Fills a temporary folder with one subfolder and one document, opens the dialog there in detail
// view and copies out headings, cell texts and widths. The checks follow once the dialog has
// closed.
void QtDialogsTest::fileDialogGivesItsColumnsRoom() {
    QFETCH(bool, forFolders);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("输出 图片")));
    QFile document(root.filePath(QStringLiteral("第一季度 报告.docx")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    // 123456 / 1024 = 120.5625, which the size column must show as 120.56 kB.
    document.write(QByteArray(123456, 'x'));
    // Closing writes the data out, so size and modification time are settled before the dialog
    // reads them.
    document.close();
    QWidget owner;

    QStringList headings;
    QStringList types;
    QList<int> widths;
    QList<int> needed;
    int viewportWidth = 0;
    QString sizeText;
    QString dateText;
    const std::function<void(QFileDialog&)> look = [&](QFileDialog& dialog) {
        dialog.setDirectory(root.path());
        dialog.setViewMode(QFileDialog::Detail);
        // The object name Qt gives the detail view of its own file dialog. A native dialog has no
        // such child, and the check below would fail.
        auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(details);
        const QModelIndex folder = details->rootIndex();
        // The dialog lists a folder in the background, so the rows are waited for. Choosing a
        // folder shows the subfolder alone; opening a file shows the document too.
        QTRY_COMPARE(details->model()->rowCount(folder), forFolders ? 1 : 2);
        QTest::qWait(50); // the view takes its new rows' sizes on its next layout
        QHeaderView* header = details->header();
        for (int column = 0; column < header->count(); ++column) {
            headings << details->model()->headerData(column, Qt::Horizontal).toString();
            widths << header->sectionSize(column);
            // A column needs room for its heading or its widest cell, whichever is larger. The
            // cast is needed because QTreeView makes sizeHintForColumn() protected, while it is
            // public in QAbstractItemView.
            needed << qMax(header->sectionSizeHint(column),
                           static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column));
        }
        // Columns 0 to 3 are name, size, type and date, the order the headings are checked in.
        // Size and date are taken from the document's row only, so they stay empty when choosing a
        // folder.
        for (int row = 0; row < details->model()->rowCount(folder); ++row) {
            types << details->model()->index(row, 2, folder).data().toString();
            if (details->model()->index(row, 0, folder).data().toString().endsWith(".docx")) {
                sizeText = details->model()->index(row, 1, folder).data().toString();
                dateText = details->model()->index(row, 3, folder).data().toString();
            }
        }
        viewportWidth = details->viewport()->width();
    };
    if (forFolders)
        lookAtModal<QFileDialog>(
            [&] { DialogPrompter().chooseFolder(&owner, QStringLiteral("请选择一个文件夹")); },
            look);
    else
        lookAtModal<QFileDialog>(
            [&] {
                DialogPrompter().openFile(&owner,
                                          QStringLiteral("文件(*.doc;*.docx) (*doc *docx)"));
            },
            look);

    QCOMPARE(headings, (QStringList{QStringLiteral("名称"), QStringLiteral("体积"),
                                    QStringLiteral("类型"), QStringLiteral("修改日期")}));
    // The subfolder is listed in both modes, so its type must turn up in both.
    QVERIFY2(types.contains(QStringLiteral("文件夹")), qPrintable(types.join(", ")));
    // Sizes and dates in the window's Chinese, whatever the desktop's locale (the tests run in
    // the C locale).
    if (!forFolders) {
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        QCOMPARE(sizeText, QStringLiteral("120.56 kB"));
        QCOMPARE(dateText,
                 chinese.toString(QFileInfo(document).lastModified(), QLocale::ShortFormat));
        // Shows that the match above does not come from the system's locale. It needs a system
        // locale whose short date differs from the Chinese one.
        QVERIFY(dateText != QLocale::system().toString(QFileInfo(document).lastModified(),
                                                       QLocale::ShortFormat));
    }
    for (int column = 0; column < widths.size(); ++column)
        QVERIFY2(widths[column] >= needed[column],
                 qPrintable(QStringLiteral("column %1: %2 px for %3 px")
                                .arg(column)
                                .arg(widths[column])
                                .arg(needed[column])));
    // Together with the check above this bounds the widths from both sides: each column is wide
    // enough, yet all of them fit without scrolling sideways. Columns of 300, 80, 70 and 130 px
    // need a view of at least 580 px.
    int total = 0;
    for (int width : widths)
        total += width;
    QVERIFY2(total <= viewportWidth,
             qPrintable(QStringLiteral("%1 px of columns in %2 px").arg(total).arg(viewportWidth)));
}

// The Q_OBJECT class is defined in this source, so the generated moc code has to be included after
// it.
QTEST_MAIN(QtDialogsTest)
#include "tst_qt_dialogs.moc"
