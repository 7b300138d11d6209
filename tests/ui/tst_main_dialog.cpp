/*
 * Tests the main window of the converter by driving its handlers, real key presses and drop
 * events, then reading back rows, geometry, focus and drawn pixels. A test builds its own dialog,
 * usually seeds the list through addRows, and then creates a PromptScript, which supplies queued
 * answers and records the boxes that came up. Order matters there: answers are queued before the
 * command that asks for them, and the seeding runs under a script of its own so that the two
 * records stay apart. Where keys or focus are involved, the window must first be active, which
 * showActive waits for.
 */
#include "engine/batch/ConvertProgress.h"
#include "tests/ui/PromptScript.h"
#include "tests/ui/WindowTestKit.h"
#include "ui/CAboutDlg.h"
#include "ui/CTessalyDlg.h"
#include "ui/ControlIds.h"
#include "ui/WindowChoices.h"
#include "ui/WindowFit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

namespace {

// The bare text stands for one skipped file. When more are skipped, the tests expect a second line
// with the count appended to the same text, so these constants serve as the prefix there.
const QString kAlreadyListed = QStringLiteral("文件已在列表中");
const QString kNotWord = QStringLiteral("文件必须是doc或docx");
const QString kDeleted = QStringLiteral("删除成功");

// The cast is unchecked, so it relies on the dialog keeping a QTableWidget under this id.
QTableWidget* fileList(const CTessalyDlg& dialog) {
    return static_cast<QTableWidget*>(dialog.control(IDC_FILE_LIST));
}

// Reads from the top row down. Each row needs an item in the column, because item() gives null for
// an empty cell and the result is dereferenced here.
QStringList column(const CTessalyDlg& dialog, int col) {
    QStringList texts;
    const QTableWidget* list = fileList(dialog);
    for (int row = 0; row < list->rowCount(); ++row)
        texts << list->item(row, col)->text();
    return texts;
}

// Fills the list through a drop of the paths in reverse, so the rows end up in the reverse of
// the given order, the newest first, as when they are added one after the other.
void addRows(CTessalyDlg& dialog, const QStringList& paths) {
    // Lives only for this call, so boxes raised while seeding stay out of the script that a test
    // creates afterwards. A QVERIFY that fails here marks the test as failed but returns only from
    // this helper.
    PromptScript quiet;
    // A drop keeps its own order on top of the list, hence the reversal: A, B, C is dropped as C,
    // B, A, which leaves C in row 0 and A in row 2. The row numbers used in the tests count on
    // this.
    dialog.OnDropFiles(QStringList(paths.rbegin(), paths.rend()));
    QVERIFY(quiet.shown().isEmpty());
}

// Runs a command that should open the About box modally, closes the box once it is up and
// returns its caption (empty when no About box came up).
QString captionOfAboutBoxOpenedBy(const std::function<void()>& command) {
    QString caption;
    // Must be queued before the command runs: the modal box blocks inside command() with an event
    // loop of its own, and that loop is what fires this timer.
    QTimer::singleShot(0, [&caption] {
        // The cast gives null when no modal window is up or when it is of another class; the
        // caption then stays empty and nothing is closed.
        if (auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
            caption = about->windowTitle();
            about->close();
        }
    });
    command();
    return caption;
}

// Shows the dialog and makes it the active window, so that keys reach the focused control.
bool showActive(CTessalyDlg& dialog) {
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// Gives 0 both when no widget has the focus and when the focused one carries no controlId
// property, so a stray focus shows up in a comparison as 0.
int focusedControlId() {
    const QWidget* focused = QApplication::focusWidget();
    return focused ? focused->property("controlId").toInt() : 0;
}

// Returns a list and not a single id so that a group with no choice, or with two at once, fails
// the comparison too. The order is large, medium, small.
QList<int> checkedSizes(const CTessalyDlg& dialog) {
    QList<int> checked;
    for (int id : {IDC_SIZE_LARGE, IDC_SIZE_MEDIUM, IDC_SIZE_SMALL})
        if (static_cast<QRadioButton*>(dialog.control(id))->isChecked())
            checked << id;
    return checked;
}

// Notes the text that each cell of a view is drawn with, and whether it fits the cell's text
// area, where the style would otherwise cut it at its end.
class DrawnCellTexts : public QProxyStyle {
public:
    // The text is the one in the style option, after the delegate has prepared it, so it can be a
    // shortened form of the item's own text.
    struct Drawn {
        QString text;
        bool fits = false;
    };
    // Keyed by row and column; a later paint of the same cell replaces its entry. It is mutable
    // because drawControl is const in the base class and still has to record.
    mutable std::map<std::pair<int, int>, Drawn> cells;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_ItemViewItem) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
                // The same margin that Qt's common style keeps at both sides of an item's text.
                // Without it a text could count as fitting although the style would cut it.
                const int margin = pixelMetric(PM_FocusFrameHMargin, nullptr, widget) + 1;
                const QRect area = subElementRect(SE_ItemViewItemText, item, widget);
                const int width = QFontMetrics(item->font).horizontalAdvance(item->text);
                // With a margin of 3 and a text area of 200 pixels, for example, a text up to 194
                // pixels wide fits.
                cells[{item->index.row(), item->index.column()}] = {
                    item->text, width <= area.width() - 2 * margin};
            }
        }
        // Passes the element on in any case, so the view is painted as usual while its texts are
        // noted.
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills a
// table for the slot of the same name, which then runs once per row and reads the row with QFETCH;
// a new test has to be declared here to be run.
class MainDialogTest : public QObject {
    Q_OBJECT
private slots:
    void freshStartHasTheDefaults();
    void outputFolderIsTheWholeCurrentDirectory();
    void addingThroughTheFileDialog_data();
    void addingThroughTheFileDialog();
    void dropping_data();
    void dropping();
    void dropEventTakesLocalFilesOnly();
    void dropsAreIgnoredWhileAddIsDisabled();
    void removing_data();
    void removing();
    void clearing_data();
    void clearing();
    void messagesAreCaptionedWithTheApplicationName();
    void enterAwayFromAButtonAsksBeforeLeaving_data();
    void enterAwayFromAButtonAsksBeforeLeaving();
    void enterOnAFocusedButtonClicksIt();
    void tabVisitsEveryControlOnce();
    void arrowKeysMoveBetweenRows();
    void arrowKeysMoveBetweenSizes_data();
    void arrowKeysMoveBetweenSizes();
    void longPathsKeepTheirFileNameInView_data();
    void longPathsKeepTheirFileNameInView();
    void aboutOpensFromTheButtonAndTheMenuCommand();
    void columnsFitTheList_data();
    void columnsFitTheList();
    void theListFollowsTheBatchUnlessScrolledAway();
    void everyFocusedControlShowsItsFocus();
    void foldersBringTheirDocumentsInOrder_data();
    void foldersBringTheirDocumentsInOrder();
    void aFolderWithoutDocumentsIsSaid();
    void hundredsAtOnce();
    void deleteRemovesTheSelectedRows();
    void theListsMenuOffersTheSameCommands();
    void resizingGivesTheListTheRoom_data();
    void resizingGivesTheListTheRoom();
    void theWindowFitsTheScreen_data();
    void theWindowFitsTheScreen();
    void choicesAreRememberedForTheNextRun();
};

// The change is added to the opening size. Taking 1000 from a height of 744 asks for less than
// nothing, so that row ends at the minimum height of 521, a loss of 223 pixels.
void MainDialogTest::resizingGivesTheListTheRoom_data() {
    QTest::addColumn<QSize>("change");
    QTest::newRow("larger") << QSize(300, 200);
    QTest::newRow("as small as allowed") << QSize(0, -1000);
}

// The list takes what the window gains or loses, the buttons keep to the right edge and the
// choices to the bottom; nothing overlaps the list or leaves the window, and the banner keeps
// its shape.
void MainDialogTest::resizingGivesTheListTheRoom() {
    QFETCH(QSize, change);
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QSize before = dialog.size();
    // Positions before the resize, by control id; the expectations below are these rectangles
    // moved or stretched by dx and dy.
    std::map<int, QRect> was;
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        was[child->property("controlId").toInt()] = child->geometry();
    // A strip 100 pixels high at the old width. The same rectangle is grabbed again at the end, so
    // a banner stretched along with a wider window would differ.
    const QImage bannerBefore = dialog.grab(QRect(0, 0, before.width(), 100)).toImage();

    dialog.resize(before + change);
    // The window system may deliver the new size later, so this waits for it. expandedTo raises
    // the request to the minimum where the row asks for less.
    QTRY_COMPARE(dialog.size(), (before + change).expandedTo(dialog.minimumSize()));
    // Measured from the size actually reached, not from the requested change: 0 and -223 for the
    // smallest window, 300 and 200 for the larger one.
    const int dx = dialog.width() - before.width();
    const int dy = dialog.height() - before.height();
    const QRect list = fileList(dialog)->geometry();
    // The top left corner stays where it was; only the right and bottom edges move.
    QCOMPARE(list, was[IDC_FILE_LIST].adjusted(0, 0, dx, dy));
    // The buttons beside the list keep to the right; a shorter list draws them together.
    for (int id : {IDC_ADD_FILE, IDC_START_CONVERT, IDCANCEL}) {
        // The horizontal position holds in both directions. Height and vertical position are
        // compared only when the window did not get shorter, since a shorter list moves these
        // buttons closer together.
        QCOMPARE(dialog.control(id)->x(), was[id].x() + dx);
        if (dy >= 0)
            QCOMPARE(dialog.control(id)->geometry(), was[id].translated(dx, 0));
        // Holds even at the smallest size, where the buttons have the least height to share.
        QVERIFY(dialog.control(id)->geometry().bottom() <= list.bottom());
    }
    for (int id : {IDC_IMAGE_FORMAT, IDC_SIZE_MEDIUM})
        QCOMPARE(dialog.control(id)->geometry(), was[id].translated(0, dy));
    // Moves with both edges, as it sits at the right and at the bottom, while the folder field
    // beside it stays at the left and grows by dx.
    QCOMPARE(dialog.control(IDC_OPEN_DIR)->geometry(), was[IDC_OPEN_DIR].translated(dx, dy));
    QCOMPARE(dialog.control(IDC_OUTPUT_DIR)->geometry(),
             was[IDC_OUTPUT_DIR].translated(0, dy).adjusted(0, 0, dx, 0));
    // Compares every visible child with the window, with the list and with its siblings. Hidden
    // children, such as the default button, are passed over because their geometry covers nothing
    // on the screen.
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child == fileList(dialog))
            continue;
        QVERIFY2(dialog.rect().contains(child->geometry()), qPrintable(child->objectName()));
        QVERIFY2(!child->geometry().intersects(list), qPrintable(child->objectName()));
        for (QWidget* other : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(other == child || !other->isVisible() ||
                         !other->geometry().intersects(child->geometry()),
                     qPrintable(child->objectName() + " " + other->objectName()));
    }
    QCOMPARE(dialog.grab(QRect(0, 0, before.width(), 100)).toImage(), bannerBefore);
}

// The expected height is the available height less the title, held between the minimum of 521 and
// the opening height of 744. The first row gives 728 - 32 = 696. The width stays 614 in each row,
// as every screen here is wider than that.
void MainDialogTest::theWindowFitsTheScreen_data() {
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QSize>("fitted");
    // The screen less a 40-pixel panel, in the window's own (scaled) pixels; a 32-pixel title.
    QTest::newRow("1366 x 768 at 100 %") << QSize(1366, 728) << QSize(614, 696);
    // Scaling divides the screen: 1920 / 1.5 = 1280 and 1080 / 1.5 = 720. The panel takes 40 /
    // 1.5, about 27, which leaves 693, and the title brings it to 661.
    QTest::newRow("1920 x 1080 at 150 %") << QSize(1280, 693) << QSize(614, 661);
    // 1040 - 32 = 1008 is more than the window wants, so it keeps its 744 and does not grow to
    // fill the screen.
    QTest::newRow("1920 x 1080 at 100 %") << QSize(1920, 1040) << QSize(614, 744);
    // 500 - 32 = 468 is below the minimum, so the minimum wins although the window is then taller
    // than the room there is.
    QTest::newRow("smaller than the smallest window") << QSize(800, 500) << QSize(614, 521);
}

void MainDialogTest::theWindowFitsTheScreen() {
    QFETCH(QSize, available);
    QFETCH(QSize, fitted);
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    // The table's expectations are built on this minimum; a change in the layout that moves it
    // shows here first and not as a puzzling fitted size.
    QCOMPARE(dialog.minimumSize(), QSize(614, 521));
    // The fitting is a calculation on sizes alone, so the screens in the table need not exist. The
    // last argument is the height of the title.
    QCOMPARE(fittedWindowSize(dialog.size(), dialog.minimumSize(), available, 32), fitted);
}

void MainDialogTest::choicesAreRememberedForTheNextRun() {
    // Declared before the settings so that it is destroyed after them: QSettings writes pending
    // changes to its file on destruction, and the file lies in this folder.
    QTemporaryDir folders;
    const QString out = folders.filePath("图片");
    const QString documents = folders.filePath("文档");
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(documents));
    // An INI file of its own keeps the test from reading or changing the settings of the user who
    // runs it.
    QSettings settings(folders.filePath("window.conf"), QSettings::IniFormat);
    {
        // The inner scope ends the first dialog and its script before the next dialog is built, so
        // whatever the next one shows must have come through the settings.
        CTessalyDlg first(window_test::noServers(), window_test::scriptedPrompts());
        PromptScript script;
        script.chooseNext(out);
        first.OnChooseFolder();
        // The document itself is not created; what counts is the folder it was chosen from, which
        // is expected back as addFolder.
        script.chooseNext(QStringList{QDir(documents).filePath("a.docx")});
        first.OnAddFile();
        static_cast<QComboBox*>(first.control(IDC_IMAGE_FORMAT))->setCurrentText("png");
        static_cast<QRadioButton*>(first.control(IDC_SIZE_LARGE))->setChecked(true);
        // Saved from the dialog's own choices() and not from a structure filled in by the test, so
        // reading the controls is covered as well as storing them.
        saveWindowChoices(settings, first.choices());
    }
    CTessalyDlg next(window_test::noServers(), window_test::scriptedPrompts());
    next.restoreChoices(loadWindowChoices(settings));
    QCOMPARE(static_cast<QLineEdit*>(next.control(IDC_OUTPUT_DIR))->text(), out);
    QCOMPARE(static_cast<QComboBox*>(next.control(IDC_IMAGE_FORMAT))->currentText(), "png");
    QVERIFY(static_cast<QRadioButton*>(next.control(IDC_SIZE_LARGE))->isChecked());
    // The folder of the added file comes back without the file name, and apart from the output
    // folder, which was chosen separately.
    QCOMPARE(next.choices().addFolder, documents);

    // What no longer holds leaves the defaults.
    CTessalyDlg fresh(window_test::noServers(), window_test::scriptedPrompts());
    const WindowChoices defaults = fresh.choices();
    // Four values that cannot be used: two folders that do not exist, a format the box does not
    // offer and a size outside the choices. They are given together, and each one has to fall back
    // by itself.
    fresh.restoreChoices({folders.filePath("gone"), "gif", 7, folders.filePath("gone too")});
    QCOMPARE(fresh.choices().outputFolder, defaults.outputFolder);
    QCOMPARE(fresh.choices().imageFormat, "jpg");
    // 2 is the value that goes with the medium size, the one checked on a fresh start.
    QCOMPARE(fresh.choices().imageSize, 2);
    QCOMPARE(fresh.choices().addFolder, QString());
}

namespace {

// Creates missing parent folders and an empty file, or empties an existing one. The result of
// mkpath is not looked at, because a missing folder makes the open fail and that is what is
// returned.
bool makeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// A tree of documents as a user's folders hold them: numbered names, other files, a hidden
// folder and a link back up.
struct DocumentTree {
    // Must stay ahead of top, whose initializer calls root.filePath: members are initialized in
    // the order of their declaration. The whole tree is deleted together with this object.
    QTemporaryDir root;
    QString top = root.filePath(QStringLiteral("报告"));
    explicit DocumentTree() {
        // Written in another order than the expected one, with mixed extension case, so neither
        // the order of creation nor a case-sensitive match would give the right list.
        for (const char* name : {"10.docx", "2.docx", "b.doc", "notes.txt", "sub/a.DOCX",
                                 "sub/deeper/c.rtf", ".hidden/x.docx", "sub/picture.png"})
            makeFile(QDir(top).filePath(QString::fromUtf8(name)));
        // The link leads from inside sub back to the top folder. A scan that followed it would
        // meet the same documents again, or go round without end.
        QFile::link(top, QDir(top).filePath("sub/up"));
    }
    // The expected rows: numbers in names count by value, so 2 comes before 10, and the files of a
    // folder come before those of its subfolders. These are five of the eight files; the two of
    // other kinds and the hidden one are missing.
    QStringList documents() const {
        QStringList paths;
        for (const char* name : {"2.docx", "10.docx", "b.doc", "sub/a.DOCX", "sub/deeper/c.rtf"})
            paths << QDir(top).filePath(QString::fromUtf8(name));
        return paths;
    }
};

} // namespace

// Both ways have to give the same rows. They differ in that the button first shows a folder
// chooser, which the script must answer.
void MainDialogTest::foldersBringTheirDocumentsInOrder_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("dropped") << "drop";
    QTest::newRow("by the button") << "button";
}

// A folder brings every document below it, in the order a file manager lists them, and
// nothing else: no other file, nothing in a hidden folder, nothing twice through a link.
void MainDialogTest::foldersBringTheirDocumentsInOrder() {
    QFETCH(QString, way);
    DocumentTree tree;
    // Lies beside the tree and not in it, so a drop can mix a folder with a single file and show
    // that the two keep the order of the drop.
    const QString loose = tree.root.filePath("loose.docx");
    QVERIFY(makeFile(loose));
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    // This path does not exist on disk; a dropped document is accepted by its ending. It has to
    // end up below whatever is added later.
    addRows(dialog, {"/d/old.doc"});
    PromptScript script;
    if (way == "drop") {
        dialog.OnDropFiles({tree.top, loose});
        QCOMPARE(column(dialog, 0), (tree.documents() + QStringList{loose, "/d/old.doc"}));
    } else {
        // The answer is queued before the click, because the chooser opens and returns within the
        // click itself.
        script.chooseNext(tree.top);
        static_cast<QPushButton*>(dialog.control(IDC_ADD_FOLDER))->click();
        QCOMPARE(script.shown().first().kind, PromptKind::ChooseFolder);
        QCOMPARE(script.shown().first().text, QStringLiteral("请选择要添加的文件夹"));
        QCOMPARE(column(dialog, 0), (tree.documents() + QStringList{"/d/old.doc"}));
        // Removes the chooser from the record, so that the check below, shared by both ways, sees
        // nothing but message boxes.
        script.clearShown();
    }
    QCOMPARE(script.shownTexts(), QStringList{});
    for (const QString& state : column(dialog, 1))
        QCOMPARE(state, QStringLiteral("待处理"));

    // The same folder again adds nothing and says so once.
    dialog.OnDropFiles({tree.top});
    // All five documents of the tree are listed by now, and they are told as one count rather than
    // in five boxes.
    QCOMPARE(script.shownTexts(),
             QStringList{kAlreadyListed + QStringLiteral("\n已跳过 5 个已在列表中的文件")});
}

void MainDialogTest::aFolderWithoutDocumentsIsSaid() {
    QTemporaryDir empty;
    QVERIFY(makeFile(empty.filePath("notes.txt")));
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    PromptScript script;
    // The folder holds a file, but none that can be converted. The message names the folder, since
    // a drop can bring several.
    dialog.OnDropFiles({empty.path()});
    QCOMPARE(script.shownTexts(),
             QStringList{QStringLiteral("文件夹中没有可转换的文件：\n") + empty.path()});
    QCOMPARE(fileList(dialog)->rowCount(), 0);
}

// A drop of 500 documents and a folder of 500 come whole, in order, with one box at most.
void MainDialogTest::hundredsAtOnce() {
    QStringList dropped;
    for (int i = 1; i <= 500; ++i)
        dropped << QStringLiteral("/docs/第%1号.docx").arg(i);
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    // Lists numbers 101 to 350 beforehand, which are the indexes 100 to 349, so that half of the
    // next drop is already there.
    addRows(dialog, dropped.mid(100, 250));
    PromptScript script;
    dialog.OnDropFiles(dropped);
    QCOMPARE(fileList(dialog)->rowCount(), 500);
    // The new ones are 1 to 100 and 351 to 500, that is 100 + 150 = 250. They go on top in the
    // order of the drop, and with the 250 seeded rows the list comes to 500.
    QCOMPARE(column(dialog, 0).mid(0, 250), dropped.mid(0, 100) + dropped.mid(350));
    QCOMPARE(script.shownTexts(),
             QStringList{kAlreadyListed + QStringLiteral("\n已跳过 250 个已在列表中的文件")});

    // These files must really exist, because a dropped folder is read from disk, unlike the paths
    // above.
    QTemporaryDir folder;
    QStringList made;
    for (int i = 1; i <= 500; ++i) {
        made << folder.filePath(QStringLiteral("%1.docx").arg(i));
        QVERIFY(makeFile(made.last()));
    }
    CTessalyDlg second(window_test::noServers(), window_test::scriptedPrompts());
    PromptScript quiet;
    second.OnDropFiles({folder.path()});
    // Expects 1, 2, 3 and so on up to 500. A plain comparison of the names as text would put
    // 10.docx ahead of 2.docx.
    QCOMPARE(column(second, 0), made);
    QVERIFY(quiet.shown().isEmpty());
}

void MainDialogTest::deleteRemovesTheSelectedRows() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, {"/d/A.doc", "/d/B.doc", "/d/C.doc", "/d/D.doc"});
    QVERIFY(showActive(dialog));
    QTableWidget* list = fileList(dialog);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    list->selectRow(0);
    // Select without Clear adds row 2 to row 0 instead of replacing it, as a click with Ctrl
    // would. The rows are D, C, B, A, so D and B are marked.
    list->selectionModel()->select(list->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    PromptScript script;
    script.confirmNext(true);
    // The key is sent to the list itself, which must have the focus by then; one question covers
    // both rows and one notice follows.
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(script.shownTexts(),
             (QStringList{QStringLiteral("确定删除吗\n共选中 2 个文件"), kDeleted}));
    QCOMPARE(column(dialog, 0), (QStringList{"/d/C.doc", "/d/A.doc"}));

    // Not while a batch holds the list.
    dialog.control(IDC_REMOVE_FILE)->setEnabled(false);
    script.clearShown();
    list->selectRow(0);
    QTest::keyClick(list, Qt::Key_Delete);
    QVERIFY(script.shown().isEmpty());
    QCOMPARE(list->rowCount(), 2);
}

void MainDialogTest::theListsMenuOffersTheSameCommands() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, {"/d/A.doc", "/d/B.doc", "/d/C.doc"});
    // The rows are C, B, A: C is marked as failed and B as converted with an output folder. This
    // gives the menu one row to retry and one whose folder can be opened.
    dialog.OnConvertProgress(0, kDocumentFailed);
    dialog.OnConvertProgress(1, kDocumentConverted, {}, 2, "/out/B");
    // Builds a new menu on each call, since what is enabled depends on the row asked for and on
    // the selection at that moment. The caller owns the menu, and it is deleted at the end of the
    // call.
    const auto entries = [&dialog](int row) {
        const std::unique_ptr<QMenu> menu = dialog.listMenu(row);
        QStringList enabled;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isEnabled())
                enabled << action->text();
        return enabled;
    };
    // Nothing is selected and row 0 has no output, so removing and opening the folder are missing.
    // Retrying is offered because of the failure in this row.
    QCOMPARE(entries(0), (QStringList{"添加文件", "添加目录", "清空列表", "重新转换失败项"}));
    fileList(dialog)->selectRow(1);
    // Selecting a row enables the removal, and the output of row 1 the opening of its folder.
    // Retrying is still there although row 1 succeeded, so it goes by the whole list and not by
    // the row under the menu.
    QCOMPARE(entries(1), (QStringList{"添加文件", "添加目录", "移除选中项", "清空列表",
                                      "打开所在目录", "重新转换失败项"}));

    // The action is triggered directly and the menu is not shown, as an open menu would wait for
    // the user.
    const std::unique_ptr<QMenu> menu = dialog.listMenu(1);
    PromptScript script;
    script.confirmNext(true);
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("移除选中项"))
            action->trigger();
    QCOMPARE(script.shownTexts(), (QStringList{QStringLiteral("确定删除吗"), kDeleted}));
    QCOMPARE(column(dialog, 0), (QStringList{"/d/C.doc", "/d/A.doc"}));
}

// Covers what a user meets before touching anything. Other tests build on these values, among them
// the opening size, the medium size choice and the width of the state column.
void MainDialogTest::freshStartHasTheDefaults() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tessaly V8.2"));
    // It opens at the template's size and can be made larger, or smaller down to half the
    // list, to fit the screen.
    QCOMPARE(dialog.size(), QSize(614, 744));
    // With the minimum of 521 checked elsewhere, half the list comes to 223 pixels, rounded down.
    QCOMPARE(dialog.minimumSize(), QSize(614, 744 - fileList(dialog)->height() / 2));
    QCOMPARE(dialog.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);

    const auto* format = static_cast<QComboBox*>(dialog.control(IDC_IMAGE_FORMAT));
    QStringList formats;
    for (int i = 0; i < format->count(); ++i)
        formats << format->itemText(i);
    QCOMPARE(formats, (QStringList{"bmp", "jpg", "png"}));
    QCOMPARE(format->currentText(), QStringLiteral("jpg"));

    QVERIFY(!static_cast<QRadioButton*>(dialog.control(IDC_SIZE_LARGE))->isChecked());
    QVERIFY(static_cast<QRadioButton*>(dialog.control(IDC_SIZE_MEDIUM))->isChecked());
    QVERIFY(!static_cast<QRadioButton*>(dialog.control(IDC_SIZE_SMALL))->isChecked());

    const auto* outputDir = static_cast<QLineEdit*>(dialog.control(IDC_OUTPUT_DIR));
    // The folder is taken from the process when the dialog is built, so the test must not change
    // directory between the two.
    QCOMPARE(outputDir->text(), QDir::currentPath());
    QVERIFY(outputDir->isReadOnly());

    const QTableWidget* list = fileList(dialog);
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(list->columnCount(), 2);
    QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("文件路径"));
    QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("转换状态"));
    QCOMPARE(list->columnWidth(1), 105);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);

    const QList<int> buttonIds{IDCANCEL,          IDC_ADD_FILE, IDC_REMOVE_FILE, IDC_CLEAR_LIST,
                               IDC_START_CONVERT, IDC_ABOUT,    IDC_CHOOSE_DIR,  IDC_OPEN_DIR};
    // Asks for the class through Qt's type information, so a plain QPushButton under one of these
    // ids fails, and the message gives the id.
    for (int id : buttonIds)
        QVERIFY2(qobject_cast<CTransParentButton*>(dialog.control(id)),
                 qPrintable(QString::number(id)));
    // The default button exists but stays out of sight; it is what receives Enter when the focus
    // is away from a push button.
    QVERIFY(dialog.control(IDOK)->isHidden());
}

// A directory far longer than the old 260-character limit must still reach the field whole.
void MainDialogTest::outputFolderIsTheWholeCurrentDirectory() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QString deep = root.path();
    // Appends whole folder names until the path has at least 400 characters, which keeps each
    // single name well within what file systems allow.
    while (deep.size() < 400)
        deep += QStringLiteral("/a-rather-long-folder-name-for-testing");
    QVERIFY(QDir().mkpath(deep));
    // The current directory belongs to the whole process, so it is put back as soon as the dialog
    // has read it and before the comparison, which would leave the function on failure.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(deep));
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    QDir::setCurrent(previous);
    QCOMPARE(static_cast<QLineEdit*>(dialog.control(IDC_OUTPUT_DIR))->text(), deep);
}

// existing is given in the order of adding, so a and b start out as the rows b, a. messages leaves
// out the file chooser, which comes up in every row of this table.
void MainDialogTest::addingThroughTheFileDialog_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("new document goes on top")
        << QStringList{"/d/a.doc"} << QStringList{"/d/b.docx"}
        << QStringList{"/d/b.docx", "/d/a.doc"} << QStringList{};
    QTest::newRow("several go on top in the order chosen")
        << QStringList{"/d/a.doc"} << QStringList{"/d/c.docx", "/d/b.docx", "/d/d.doc"}
        << QStringList{"/d/c.docx", "/d/b.docx", "/d/d.doc", "/d/a.doc"} << QStringList{};
    QTest::newRow("listed path is refused")
        << QStringList{"/d/a.doc", "/d/b.doc"} << QStringList{"/d/a.doc"}
        << QStringList{"/d/b.doc", "/d/a.doc"} << QStringList{kAlreadyListed};
    // a and b are skipped and counted together, while c goes on top; the listed rows keep their
    // places and do not move up for having been chosen again.
    QTest::newRow("listed paths are left out, the others added")
        << QStringList{"/d/a.doc", "/d/b.doc"} << QStringList{"/d/a.doc", "/d/c.doc", "/d/b.doc"}
        << QStringList{"/d/c.doc", "/d/b.doc", "/d/a.doc"}
        << QStringList{kAlreadyListed + QStringLiteral("\n已跳过 2 个已在列表中的文件")};
    QTest::newRow("other letter case is another path")
        << QStringList{"/d/a.doc"} << QStringList{"/d/A.doc"} << QStringList{"/d/A.doc", "/d/a.doc"}
        << QStringList{};
    QTest::newRow("upper-case extension is added")
        << QStringList{} << QStringList{"/d/REPORT.DOCX"} << QStringList{"/d/REPORT.DOCX"}
        << QStringList{};
    // An empty choice is how the script answers a cancelled chooser, and it must bring no message
    // either.
    QTest::newRow("cancel changes nothing")
        << QStringList{"/d/a.doc"} << QStringList{} << QStringList{"/d/a.doc"} << QStringList{};
}

void MainDialogTest::addingThroughTheFileDialog() {
    QFETCH(QStringList, existing);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, existing);
    PromptScript script;
    script.chooseNext(chosen);
    dialog.OnAddFile();

    // The chooser has to be the first thing shown, and its text is the filter. The patterns for
    // doc and docx carry no dot, in line with the drop test in which a name merely ending in doc
    // is accepted.
    QCOMPARE(script.shown().first().kind, PromptKind::OpenFile);
    QCOMPARE(script.shown().first().text,
             QStringLiteral("文件(*.doc;*.docx;*.dot;*.dotx;*.docm;*.dotm;*.rtf;*.odt;*.fodt;*.ott;"
                            "*.wps;*.wpt) (*doc *docx *.dot *.dotx *.docm *.dotm *.rtf *.odt "
                            "*.fodt *.ott *.wps *.wpt)"));
    // Skips the chooser, which is at index 0, and leaves the boxes that followed it.
    QCOMPARE(script.shownTexts().mid(1), messages);
    QCOMPARE(column(dialog, 0), rows);
    for (const QString& state : column(dialog, 1))
        QCOMPARE(state, QStringLiteral("待处理"));
}

// Uses the same columns as the table for the file chooser, but a drop has no filter in front of
// it, so here the dialog has to refuse other kinds of files by itself.
void MainDialogTest::dropping_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("new documents land on top in the drop's order")
        << QStringList{"/d/old.doc"} << QStringList{"/d/A.doc", "/d/B.docx", "/d/C.doc"}
        << QStringList{"/d/A.doc", "/d/B.docx", "/d/C.doc", "/d/old.doc"} << QStringList{};
    QTest::newRow("a listed document is left out and the rest added")
        << QStringList{"/d/B.doc"} << QStringList{"/d/A.doc", "/d/B.doc", "/d/C.doc"}
        << QStringList{"/d/A.doc", "/d/C.doc", "/d/B.doc"} << QStringList{kAlreadyListed};
    // The first A is added and the second one is then a duplicate, so the check must also see
    // paths from the same drop and not just the rows that were there before.
    QTest::newRow("a repeat within the drop is left out")
        << QStringList{} << QStringList{"/d/A.doc", "/d/A.doc", "/d/C.doc"}
        << QStringList{"/d/A.doc", "/d/C.doc"} << QStringList{kAlreadyListed};
    // C, A and B are listed and D and E are new: two rows on top, and one box with the count 3
    // although the duplicates are scattered through the drop.
    QTest::newRow("many listed documents are told in one box")
        << QStringList{"/d/A.doc", "/d/B.doc", "/d/C.doc"}
        << QStringList{"/d/C.doc", "/d/D.doc", "/d/A.doc", "/d/B.doc", "/d/E.doc"}
        << QStringList{"/d/D.doc", "/d/E.doc", "/d/C.doc", "/d/B.doc", "/d/A.doc"}
        << QStringList{kAlreadyListed + QStringLiteral("\n已跳过 3 个已在列表中的文件")};
    QTest::newRow("extension in any letter case is a Word document")
        << QStringList{} << QStringList{"/d/REPORT.DOCX", "/d/old.Doc"}
        << QStringList{"/d/REPORT.DOCX", "/d/old.Doc"} << QStringList{};
    QTest::newRow("duplicate check keeps letter case")
        << QStringList{"/d/a.doc"} << QStringList{"/d/A.doc"} << QStringList{"/d/A.doc", "/d/a.doc"}
        << QStringList{};
    QTest::newRow("every other kind, in any letter case")
        << QStringList{}
        << QStringList{"/d/a.rtf", "/d/b.ODT", "/d/c.fodt", "/d/d.Ott",  "/d/e.wps",
                       "/d/f.WPT", "/d/g.dot", "/d/h.DOTX", "/d/i.docm", "/d/j.dotm"}
        << QStringList{"/d/a.rtf", "/d/b.ODT", "/d/c.fodt", "/d/d.Ott",  "/d/e.wps",
                       "/d/f.WPT", "/d/g.dot", "/d/h.DOTX", "/d/i.docm", "/d/j.dotm"}
        << QStringList{};
    // myrtf and wps lack the dot, and notes.odt.txt is judged by its last ending; none of the
    // three gets in.
    QTest::newRow("the other kinds need their dot")
        << QStringList{} << QStringList{"/d/myrtf", "/d/notes.odt.txt", "/d/wps"} << QStringList{}
        << QStringList{kNotWord + QStringLiteral("\n已跳过 3 个不是Word文档的文件")};
    QTest::newRow("ending in doc without a dot is enough")
        << QStringList{} << QStringList{"/d/mydoc"} << QStringList{"/d/mydoc"} << QStringList{};
    // The document comes last, so it is added only if the refusals before it do not end the
    // handling of the drop.
    QTest::newRow("each non-document is refused and the next one handled")
        << QStringList{} << QStringList{"/d/folder", "/d/notes.txt", "/d/a.doc.pdf", "/d/A.doc"}
        << QStringList{"/d/A.doc"}
        << QStringList{kNotWord + QStringLiteral("\n已跳过 3 个不是Word文档的文件")};
    // With one file of each sort, both boxes keep the bare text without a count. The box for the
    // wrong kind comes first, whatever the order in the drop.
    QTest::newRow("one non-document and one listed document: a box for each")
        << QStringList{"/d/A.doc"} << QStringList{"/d/notes.txt", "/d/A.doc", "/d/B.doc"}
        << QStringList{"/d/B.doc", "/d/A.doc"} << QStringList{kNotWord, kAlreadyListed};
}

void MainDialogTest::dropping() {
    QFETCH(QStringList, existing);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, existing);
    PromptScript script;
    // Calls the handler with plain paths; how a real drop event becomes such a list is tested
    // separately.
    dialog.OnDropFiles(dropped);

    QCOMPARE(script.shownTexts(), messages);
    QCOMPARE(column(dialog, 0), rows);
}

// What a file manager drops is a URI list; only local files are documents to convert.
void MainDialogTest::dropEventTakesLocalFilesOnly() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    QMimeData data;
    // The web address is left out silently, with no box about it, and the space in the folder name
    // must come through the URL unharmed.
    data.setUrls({QUrl::fromLocalFile("/d/A.doc"), QUrl("https://example.org/B.doc"),
                  QUrl::fromLocalFile("/d/folder with space/C.docx")});
    PromptScript script;
    const QPoint inside(10, 10);
    // With a real drag, the drop follows only if the enter event was accepted, so both are sent.
    // The events hold a pointer to the mime data, which therefore has to outlive them.
    QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &drop);

    QCOMPARE(column(dialog, 0), (QStringList{"/d/A.doc", "/d/folder with space/C.docx"}));
    QVERIFY(script.shown().isEmpty());
}

void MainDialogTest::dropsAreIgnoredWhileAddIsDisabled() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    // The state of the Add button decides whether a drop is taken. The drop below includes a file
    // of the wrong kind, to show that it is ignored before any checking and raises no box.
    dialog.control(IDC_ADD_FILE)->setEnabled(false);
    PromptScript script;
    dialog.OnDropFiles({"/d/A.doc", "/d/notes.txt"});
    QCOMPARE(fileList(dialog)->rowCount(), 0);
    QVERIFY(script.shown().isEmpty());
}

// The seeded rows are C, B, A, so row 0 is C and row 2 is A. answers holds one entry for each
// question expected, which is none when nothing is selected.
void MainDialogTest::removing_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("messages");

    const QString ask = QStringLiteral("确定删除吗");
    // Rows 2 and 0 are A and C, which leaves B. They are far apart and selected from the bottom
    // up, so removing one must not shift the index of the other.
    QTest::newRow("every selected row goes after one question")
        << QList<int>{2, 0} << QList<bool>{true} << QStringList{"/d/B.doc"}
        << QStringList{ask + QStringLiteral("\n共选中 2 个文件"), kDeleted};
    QTest::newRow("one selected row")
        << QList<int>{1} << QList<bool>{true} << QStringList{"/d/C.doc", "/d/A.doc"}
        << QStringList{ask, kDeleted};
    QTest::newRow("cancel keeps every selected row")
        << QList<int>{0, 1, 2} << QList<bool>{false}
        << QStringList{"/d/C.doc", "/d/B.doc", "/d/A.doc"}
        << QStringList{ask + QStringLiteral("\n共选中 3 个文件")};
    QTest::newRow("cancel keeps the row")
        << QList<int>{0} << QList<bool>{false} << QStringList{"/d/C.doc", "/d/B.doc", "/d/A.doc"}
        << QStringList{ask};
    QTest::newRow("nothing selected")
        << QList<int>{} << QList<bool>{} << QStringList{"/d/C.doc", "/d/B.doc", "/d/A.doc"}
        << QStringList{QStringLiteral("请选择一项")};
}

void MainDialogTest::removing() {
    QFETCH(QList<int>, selected);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, messages);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, {"/d/A.doc", "/d/B.doc", "/d/C.doc"});
    QTableWidget* list = fileList(dialog);
    // Adds to the selection row by row; selectRow would replace the earlier choice in this
    // selection mode.
    for (int row : selected)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    PromptScript script;
    for (bool answer : answers)
        script.confirmNext(answer);
    dialog.OnRemoveFile();

    QCOMPARE(script.shownTexts(), messages);
    // An answer left over would mean that the question did not come. Together with the comparison
    // of the messages this shows that several rows cost a single question.
    QVERIFY(script.allAnswersUsed());
    QCOMPARE(column(dialog, 0), rows);
}

void MainDialogTest::clearing_data() {
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<QStringList>("messages");

    const QString ask = QStringLiteral("确定清空列表吗");
    QTest::newRow("confirmed") << QStringList{"/d/A.doc", "/d/B.doc"} << QList<bool>{true} << 0
                               << QStringList{ask, kDeleted};
    QTest::newRow("cancelled") << QStringList{"/d/A.doc", "/d/B.doc"} << QList<bool>{false} << 2
                               << QStringList{ask};
    // An empty list gets a notice in place of the question, so no answer is queued.
    QTest::newRow("empty list") << QStringList{} << QList<bool>{} << 0
                                << QStringList{QStringLiteral("无可清理文件")};
}

void MainDialogTest::clearing() {
    QFETCH(QStringList, existing);
    QFETCH(QList<bool>, answers);
    QFETCH(int, rowsLeft);
    QFETCH(QStringList, messages);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, existing);
    PromptScript script;
    for (bool answer : answers)
        script.confirmNext(answer);
    // Clearing does not depend on a selection, and the seeded rows are left unselected here.
    dialog.OnClearList();

    QCOMPARE(script.shownTexts(), messages);
    QVERIFY(script.allAnswersUsed());
    QCOMPARE(fileList(dialog)->rowCount(), rowsLeft);
}

void MainDialogTest::messagesAreCaptionedWithTheApplicationName() {
    const QString previous = QCoreApplication::applicationName();
    // The name is global to the process. It is set before the dialog is built and put back before
    // the first comparison, since a failing one would return and leave the name to the tests that
    // follow.
    QCoreApplication::setApplicationName(QStringLiteral("renamed-tool"));
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    PromptScript script;
    // Clearing an empty list is a short way to a plain notice: it needs neither rows nor a queued
    // answer.
    dialog.OnClearList();
    QCoreApplication::setApplicationName(previous);
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().kind, PromptKind::Information);
    QCOMPARE(script.shown().first().caption, QStringLiteral("renamed-tool"));
}

// Enter away from a push button presses the hidden default button; it must ask, as Exit does,
// and not end the program and lose the list unasked.
void MainDialogTest::enterAwayFromAButtonAsksBeforeLeaving_data() {
    QTest::addColumn<int>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    // Five places, each run with yes and with no, make ten rows. Return and the keypad's Enter are
    // separate keys in Qt, so the list is tried with both.
    const struct {
        const char* name;
        int id;
        int key;
    } places[] = {
        {"list with a row selected", IDC_FILE_LIST, Qt::Key_Return},
        {"list, keypad enter", IDC_FILE_LIST, Qt::Key_Enter},
        {"output folder box", IDC_OUTPUT_DIR, Qt::Key_Return},
        {"format box", IDC_IMAGE_FORMAT, Qt::Key_Return},
        {"size choice", IDC_SIZE_MEDIUM, Qt::Key_Return},
    };
    for (const auto& place : places) {
        QTest::addRow("%s, yes", place.name) << place.id << place.key << true;
        QTest::addRow("%s, no", place.name) << place.id << place.key << false;
    }
}

void MainDialogTest::enterAwayFromAButtonAsksBeforeLeaving() {
    QFETCH(int, focused);
    QFETCH(int, key);
    QFETCH(bool, answer);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, {"/d/A.doc", "/d/B.doc"});
    QVERIFY(showActive(dialog));
    fileList(dialog)->selectRow(1);
    QWidget* control = dialog.control(focused);
    control->setFocus();
    // Focus can arrive late from the window system, and a key sent too early would test another
    // control.
    QTRY_COMPARE(QApplication::focusWidget(), control);

    PromptScript script;
    script.confirmNext(answer);
    // The keypad's Enter carries the keypad modifier, as it does when it is really pressed.
    QTest::keyClick(control, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

    QCOMPARE(script.shownTexts(), QStringList{QStringLiteral("您确定要退出吗 ?")});
    QCOMPARE(script.shown().first().kind, PromptKind::QuestionYesNo);
    QVERIFY(script.allAnswersUsed());
    // Yes closes the window and no leaves it open. In both cases the rows must still be there
    // afterwards.
    QCOMPARE(dialog.isVisible(), !answer);
    QCOMPARE(column(dialog, 0), (QStringList{"/d/B.doc", "/d/A.doc"}));
}

void MainDialogTest::enterOnAFocusedButtonClicksIt() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget* add = dialog.control(IDC_ADD_FILE);
    add->setFocus();
    PromptScript script;
    // An empty choice cancels the chooser. That this answer is used up proves that Enter pressed
    // the Add button, because the hidden default button would have asked about leaving.
    script.chooseNext(QStringList());
    QTest::keyClick(add, Qt::Key_Return);
    QVERIFY(script.allAnswersUsed());
    QVERIFY(dialog.isVisible());
}

// The list is one stop, the three sizes are one more (their checked choice), and the hidden
// default button is none.
void MainDialogTest::tabVisitsEveryControlOnce() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, {"/d/A.doc", "/d/B.doc"});
    QVERIFY(showActive(dialog));
    // Small is checked instead of the default medium, so that the stop at the sizes is seen to
    // follow the checked choice and not a fixed button.
    static_cast<QRadioButton*>(dialog.control(IDC_SIZE_SMALL))->setChecked(true);
    // Starts from the last stop, so the first Tab wraps round to the list and the fifteenth comes
    // back here.
    dialog.control(IDCANCEL)->setFocus();
    QTRY_COMPARE(focusedControlId(), int(IDCANCEL));

    const QList<int> forward{IDC_FILE_LIST,    IDC_ADD_FILE,      IDC_ADD_FOLDER, IDC_REMOVE_FILE,
                             IDC_CLEAR_LIST,   IDC_START_CONVERT, IDC_ABOUT,      IDC_IMAGE_FORMAT,
                             IDC_OUTPUT_DIR,   IDC_CHOOSE_DIR,    IDC_OPEN_DIR,   IDC_SIZE_SMALL,
                             IDC_LONG_PICTURE, IDC_SHOW_CHANGES,  IDCANCEL};
    QList<int> visited;
    for (qsizetype i = 0; i < forward.size(); ++i) {
        // The key goes to whichever widget has the focus at that moment. Sending it to one fixed
        // widget would not walk along the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusedControlId();
    }
    QCOMPARE(visited, forward);

    QList<int> backward;
    for (qsizetype i = 0; i < forward.size(); ++i) {
        // Qt reports Shift+Tab as a key of its own, Backtab, with the modifier still set.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << focusedControlId();
    }
    // Going back from the Exit button, the first stop is the one before it. The expected list is
    // thus the reverse without its first entry, and the Exit button is appended because the walk
    // ends there.
    QList<int> expectedBackward(forward.rbegin() + 1, forward.rend());
    expectedBackward << IDCANCEL;
    QCOMPARE(backward, expectedBackward);
}

void MainDialogTest::arrowKeysMoveBetweenRows() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, {"/d/A.doc", "/d/B.doc", "/d/C.doc"});
    QVERIFY(showActive(dialog));
    QTableWidget* list = fileList(dialog);
    // Gives the arrow keys a defined start; two steps down then reach row 2, and one step up row
    // 1.
    list->setCurrentCell(0, 0);
    list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), list);

    const auto selectedRows = [list] {
        // The selection is read apart from the current row, since the two can differ in a list
        // that allows several selected rows.
        QList<int> rows;
        for (const QModelIndex& index : list->selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    };
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(selectedRows(), QList<int>{2});
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(selectedRows(), QList<int>{1});
    QCOMPARE(QApplication::focusWidget(), list);
}

// The sizes stand in the order large, medium, small, and each row starts from medium. Pressing
// right twice stays on small, so the choice stops at the end and does not wrap round.
void MainDialogTest::arrowKeysMoveBetweenSizes_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("chosen");
    QTest::newRow("right to small") << QList<int>{Qt::Key_Right} << int(IDC_SIZE_SMALL);
    QTest::newRow("down to small") << QList<int>{Qt::Key_Down} << int(IDC_SIZE_SMALL);
    QTest::newRow("left to large") << QList<int>{Qt::Key_Left} << int(IDC_SIZE_LARGE);
    QTest::newRow("up to large") << QList<int>{Qt::Key_Up} << int(IDC_SIZE_LARGE);
    QTest::newRow("left then right, back to medium")
        << QList<int>{Qt::Key_Left, Qt::Key_Right} << int(IDC_SIZE_MEDIUM);
    QTest::newRow("right twice stays on small")
        << QList<int>{Qt::Key_Right, Qt::Key_Right} << int(IDC_SIZE_SMALL);
}

// Tab reaches the group at its checked choice; the arrow keys move the choice.
void MainDialogTest::arrowKeysMoveBetweenSizes() {
    QFETCH(QList<int>, keys);
    QFETCH(int, chosen);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    QVERIFY(showActive(dialog));
    // The stop just before the sizes in the tab order, so that one Tab enters the group the way a
    // user would.
    dialog.control(IDC_OPEN_DIR)->setFocus();
    QTRY_COMPARE(focusedControlId(), int(IDC_OPEN_DIR));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedControlId(), int(IDC_SIZE_MEDIUM));
    for (int key : keys)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    // Exactly one size is checked and it also has the focus, so an arrow key moves both together.
    QCOMPARE(checkedSizes(dialog), QList<int>{chosen});
    QCOMPARE(focusedControlId(), chosen);
}

void MainDialogTest::longPathsKeepTheirFileNameInView_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shownStart");
    QTest::addColumn<QString>("shownEnd");
    QTest::addColumn<bool>("shortened");

    // Start and end are both the whole path, which is how a text that must not be shortened is
    // expressed with these columns.
    QTest::newRow("short path shows whole") << "/d/季度 报告.docx"
                                            << "/d/季度 报告.docx"
                                            << "/d/季度 报告.docx" << false;
    QTest::newRow("long folders give way to the file name")
        << "/home/user/资料/我的 文档 2024/项目 汇总/第一季度 报告 很长的标题.docx"
        << "/home"
        << "…/第一季度 报告 很长的标题.docx" << true;
    QTest::newRow("deep folders with Latin names")
        << "/srv/archive/department-of-finance/quarterly-reports/2024/drafts/final/summary.docx"
        << "/srv/archive"
        << "…/summary.docx" << true;
    // A name of 6 x 6 = 36 characters and its extension is too wide even without its folders. The
    // folders then go completely and the gap falls inside the name, which is why the shown text
    // starts with the name.
    const QString longName = QStringLiteral("很长的文件名").repeated(6) + QStringLiteral(".docx");
    QTest::newRow("a file name too long on its own keeps its end")
        << "/home/user/" + longName << "很长的文件名"
        << "很长的文件名.docx" << true;
}

// A long path gives way in its middle, so that the file name still shows; the row keeps the
// whole path as its text, which the batch reads, and as its tooltip.
void MainDialogTest::longPathsKeepTheirFileNameInView() {
    QFETCH(QString, path);
    QFETCH(QString, shownStart);
    QFETCH(QString, shownEnd);
    QFETCH(bool, shortened);

    // Declared before the dialog so that it outlives the list drawing with it; setStyle does not
    // take ownership.
    DrawnCellTexts drawn;
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, {path});
    QVERIFY(showActive(dialog));
    QTableWidget* list = fileList(dialog);
    // The recording style is in place for just one paint. grab() paints at once, so the cells are
    // noted when it returns, and a null style then gives the list back its usual one.
    list->setStyle(&drawn);
    list->viewport()->grab();
    list->setStyle(nullptr);

    // Checked first because the [] of the map would add an empty entry for a cell that was not
    // drawn, and an empty text would hide the real cause of the failure.
    QVERIFY(drawn.cells.count({0, 0}));
    const DrawnCellTexts::Drawn shown = drawn.cells[{0, 0}];
    QVERIFY2(shown.fits, qPrintable(shown.text));
    QVERIFY2(shown.text.startsWith(shownStart), qPrintable(shown.text));
    QVERIFY2(shown.text.endsWith(shownEnd), qPrintable(shown.text));
    QCOMPARE(shown.text.contains(u'…'), shortened);
    QCOMPARE(list->item(0, 0)->text(), path);
    QCOMPARE(window_test::toolTipOfCell(*list, 0, 0), path);
}

void MainDialogTest::aboutOpensFromTheButtonAndTheMenuCommand() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString about = QStringLiteral("关于 Tessaly");
    // Both calls must give the same caption. An empty string would mean that the command opened no
    // About box.
    QCOMPARE(captionOfAboutBoxOpenedBy(
                 [&] { static_cast<QPushButton*>(dialog.control(IDC_ABOUT))->click(); }),
             about);
    QCOMPARE(captionOfAboutBoxOpenedBy([&] { dialog.OnSysCommand(IDM_ABOUTBOX); }), about);
}

// The 200 rows are there to bring the vertical scroll bar, which narrows the viewport and so puts
// the column widths to the test.
void MainDialogTest::columnsFitTheList_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("a short list") << 3 << false;
    QTest::newRow("a list longer than the view") << 200 << true;
}

// The state column stays in view whole and no horizontal scroll bar comes, with or without a
// vertical one; the path column takes the rest.
void MainDialogTest::columnsFitTheList() {
    QFETCH(int, rows);
    QFETCH(bool, scrolls);

    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    QStringList paths;
    for (int i = 0; i < rows; ++i)
        paths << QStringLiteral("/文档/报告 %1.docx").arg(i);
    addRows(dialog, paths);
    QVERIFY(showActive(dialog));
    QTableWidget* list = fileList(dialog);
    QCOMPARE(list->verticalScrollBar()->isVisible(), scrolls);
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    QCOMPARE(list->columnWidth(1), 105);
    // The right edge of the state column meets the edge of the viewport exactly: less would leave
    // a gap, and more would bring the horizontal bar.
    QCOMPARE(list->columnViewportPosition(1) + list->columnWidth(1), list->viewport()->width());
    QVERIFY(list->columnWidth(0) > 2 * list->columnWidth(1));
}

// Each finished row brings the next one into view while the user watches the batch; once they
// have scrolled away the list stays where they put it, until they come back to the batch.
void MainDialogTest::theListFollowsTheBatchUnlessScrolledAway() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    QStringList paths;
    for (int i = 0; i < 200; ++i)
        paths << QStringLiteral("/d/%1.docx").arg(i);
    addRows(dialog, paths);
    QVERIFY(showActive(dialog));
    QTableWidget* list = fileList(dialog);
    // A row counts as visible only when its cell lies in the viewport whole; one cut by the edge
    // does not.
    const auto rowVisible = [list](int row) {
        const QRect area = list->visualRect(list->model()->index(row, 0));
        return list->viewport()->rect().contains(area);
    };
    const auto finish = [&dialog](int row) { dialog.OnConvertProgress(row, kDocumentConverted); };

    // After row 59 is finished, row 60 must be in view, so the loop also shows the scrolling carry
    // on once the first screenful is used up.
    for (int row = 0; row < 60; ++row) {
        finish(row);
        QVERIFY2(rowVisible(row + 1), qPrintable(QString::number(row + 1)));
    }
    // Stands for the user going back to the top, far from row 60, where the batch is. Twenty more
    // rows are then finished and the bar has to stay at 0.
    list->verticalScrollBar()->setValue(0);
    for (int row = 60; row < 80; ++row)
        finish(row);
    QCOMPARE(list->verticalScrollBar()->value(), 0);

    // Row 79 is the last one finished, so having it in view again counts as coming back, and the
    // next finished row resumes the following.
    list->scrollTo(list->model()->index(79, 0));
    for (int row = 80; row < 199; ++row) {
        finish(row);
        QVERIFY2(rowVisible(row + 1), qPrintable(QString::number(row + 1)));
    }
    // The last row has no next one to bring into view; finishing it must leave it visible.
    finish(199);
    QVERIFY(rowVisible(199));
}

// Each tab stop shows that it has the focus: the flat buttons and the list draw a dotted frame
// of their own, the other controls the style's mark. Only the frame changes.
void MainDialogTest::everyFocusedControlShowsItsFocus() {
    CTessalyDlg dialog(window_test::noServers(), window_test::scriptedPrompts());
    addRows(dialog, {"/d/A.doc"});
    QVERIFY(showActive(dialog));
    QTableWidget* list = fileList(dialog);
    // Takes away the current cell, so that the list has no cell to mark and any change must come
    // from the frame around it.
    list->setCurrentCell(-1, -1);
    QWidget* elsewhere = dialog.control(IDC_OUTPUT_DIR);

    const QList<int> marked{IDCANCEL,        IDC_FILE_LIST,  IDC_ADD_FILE,
                            IDC_REMOVE_FILE, IDC_CLEAR_LIST, IDC_START_CONVERT,
                            IDC_ABOUT,       IDC_CHOOSE_DIR, IDC_OPEN_DIR};
    for (int id : marked) {
        QWidget* control = dialog.control(id);
        // A table paints its contents on its viewport, so that is the surface to compare; the
        // buttons are grabbed themselves.
        QWidget* drawn = id == IDC_FILE_LIST ? list->viewport() : control;
        elsewhere->setFocus();
        QTRY_VERIFY(!control->hasFocus());
        // Taken once the focus is known to be elsewhere. The two images differ in the focus alone,
        // so any pixel that changed belongs to the focus mark.
        const QImage without = drawn->grab().toImage();
        // Gives Tab as the reason, as when the user gets there by keyboard.
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        const QImage with = drawn->grab().toImage();
        QCOMPARE(with.size(), without.size());

        // The frame lies 1 pixel inside the edge of the list and 3 inside that of a button. An 80
        // x 30 button thus has its frame from 3 to 76 across and from 3 to 26 down.
        const int inset = id == IDC_FILE_LIST ? 1 : 3;
        const QRect frame = QRect(QPoint(), with.size()).adjusted(inset, inset, -inset, -inset);
        int changedOnFrame = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x) {
                if (with.pixel(x, y) == without.pixel(x, y))
                    continue;
                // True on the one-pixel outline of that rectangle, corners included, and false
                // both inside and outside it.
                const bool onFrame = ((x == frame.left() || x == frame.right()) &&
                                      y >= frame.top() && y <= frame.bottom()) ||
                                     ((y == frame.top() || y == frame.bottom()) &&
                                      x >= frame.left() && x <= frame.right());
                // A changed pixel elsewhere fails the test, so a filled background or a shifted
                // caption would be caught along with a misplaced frame.
                QVERIFY2(onFrame,
                         qPrintable(QStringLiteral("control %1 at %2,%3").arg(id).arg(x).arg(y)));
                ++changedOnFrame;
            }
        }
        // A dotted frame: about every other pixel of its outline.
        const int outline = 2 * (frame.width() + frame.height());
        // For the 80 x 30 button the outline is 2 * (74 + 24) = 196 pixels. Dots on every other
        // one change about 98, and 49 are enough here, which leaves room for dots that do not show
        // against the background.
        QVERIFY2(changedOnFrame >= outline / 4, qPrintable(QString::number(id)));
    }
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(MainDialogTest)
#include "tst_main_dialog.moc"
