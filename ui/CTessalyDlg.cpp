#include "ui/CTessalyDlg.h"

#include "common/ProductInfo.h"
#include "engine/automation/ServerPool.h"
#include "engine/batch/ConversionRequest.h"
#include "engine/batch/ConvertProgress.h"
#include "engine/batch/ConvertThread.h"
#include "engine/batch/MachineCapacity.h"
#include "engine/session/WordSession.h"
#include "office/client/ProgramVersions.h"
#include "ui/BatchSummaryDialog.h"
#include "ui/BusyIndicator.h"
#include "ui/CAboutDlg.h"
#include "ui/ControlIds.h"
#include "ui/DialogFont.h"
#include "ui/DialogUnits.h"
#include "ui/DocumentPathDelegate.h"
#include "ui/DocumentsInFolder.h"
#include "ui/EnterKey.h"
#include "ui/OutputFolderCheck.h"
#include "ui/TessalyResources.h"
#include "ui/WindowFit.h"
#include "ui/WordDocumentName.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSet>
#include <QTimerEvent>
#include <QUrl>

#include <chrono>

namespace {

const QString kPendingState = QStringLiteral("待处理");
const QString kConvertedState = QStringLiteral("完成");
const QString kFailedState = QStringLiteral("失败");
// Where a converted row keeps the folder its pictures went to.
constexpr int kFolderRole = Qt::UserRole + 1;
const QString kAlreadyListed = QStringLiteral("文件已在列表中");
const QString kDeleted = QStringLiteral("删除成功");

constexpr int kBusyTickIntervalMs = 1000;

// Disabled together while a batch runs, in this order. The list, About and Exit stay usable.
constexpr int kBatchControls[] = {
    IDC_ADD_FILE,   IDC_ADD_FOLDER,   IDC_REMOVE_FILE,  IDC_CLEAR_LIST, IDC_START_CONVERT,
    IDC_CHOOSE_DIR, IDC_OPEN_DIR,     IDC_IMAGE_FORMAT, IDC_SIZE_LARGE, IDC_SIZE_MEDIUM,
    IDC_SIZE_SMALL, IDC_LONG_PICTURE, IDC_SHOW_CHANGES};

QIcon loadProgramIcon() {
    registerTessalyResources();
    return QIcon(QStringLiteral(":/tessaly.png"));
}

void setControlId(QWidget* control, int id) {
    control->setObjectName(QString::number(id));
    control->setProperty("controlId", id);
}

// The output folder starts as the current directory. Should the directory be gone (it was
// removed under us), the home folder stands in, so pictures never land in the root.
QString startingOutputFolder() {
    const QString current = QDir::currentPath();
    return QDir::toNativeSeparators(current.isEmpty() ? QDir::homePath() : current);
}

} // namespace

CTessalyDlg::CTessalyDlg(automation::ServerPool& servers, Prompter& prompter)
    : m_servers(servers), m_prompter(prompter), m_hIcon(loadProgramIcon()), m_fileList(this),
      m_btnAdd(QStringLiteral("添加文件"), this), m_btnRemove(QStringLiteral("移除文件"), this),
      m_btnClear(QStringLiteral("清空列表"), this), m_btnStart(QStringLiteral("开始转换"), this),
      m_btnAbout(QStringLiteral("关于我们"), this),
      m_btnChooseDir(QStringLiteral("选择目录"), this),
      m_btnOpenDir(QStringLiteral("打开目录"), this), m_btnExit(QStringLiteral("退出"), this),
      m_btnStop(QStringLiteral("停止"), this), m_btnAddFolder(QStringLiteral("添加目录"), this) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Tessaly"));
    setFont(dialogFont());
    setAcceptDrops(true);
    // Whatever the skin leaves unpainted shows the skin's own grey, not the style's.
    QPalette flat = palette();
    flat.setColor(QPalette::Window, busy_indicator::clearingColour());
    setPalette(flat);
    createTemplateControls();
    OnInitDialog();
}

CTessalyDlg::~CTessalyDlg() {
    // A summary still up goes with the window; its closing must not reach back here.
    for (BatchSummaryDialog* summary : findChildren<BatchSummaryDialog*>())
        QObject::disconnect(summary, &QDialog::finished, nullptr, nullptr);
    endOfficeWork();
}

QWidget* CTessalyDlg::control(int id) const {
    return findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

void CTessalyDlg::createTemplateControls() {
    const DialogBaseUnits base = dialogBaseUnits(font());
    const auto place = [this, base](QWidget* control, int x, int y, int width, int height) {
        control->setGeometry(dialogUnitsToPixels(QRect(x, y, width, height), base));
        m_templateGeometry.insert(control, control->geometry());
    };
    const auto label = [this, &place](const QString& text, int x, int y, int width, int height) {
        auto* created = new QLabel(text, this);
        place(created, x, y, width, height);
        return created;
    };

    // In template order, which is also the tab order.
    auto* defaultButton = new QPushButton(QStringLiteral("确定"), this);
    setControlId(defaultButton, IDOK);
    place(defaultButton, 282, 292, 50, 15);
    defaultButton->setDefault(true);
    defaultButton->hide();
    // Enter must not end the program and lose the list unasked: it asks as Exit does.
    connect(defaultButton, &QPushButton::clicked, this, &CTessalyDlg::OnExit);

    setControlId(&m_btnExit, IDCANCEL);
    place(&m_btnExit, 283, 223, 50, 29);

    setControlId(&m_fileList, IDC_FILE_LIST);
    place(&m_fileList, 6, 71, 256, 210);

    const struct {
        CTransParentButton* button;
        int id;
        int y;
    } commandButtons[] = {
        {&m_btnAdd, IDC_ADD_FILE, 62},      {&m_btnRemove, IDC_REMOVE_FILE, 94},
        {&m_btnClear, IDC_CLEAR_LIST, 126}, {&m_btnStart, IDC_START_CONVERT, 159},
        {&m_btnAbout, IDC_ABOUT, 190},
    };
    for (const auto& entry : commandButtons) {
        setControlId(entry.button, entry.id);
        place(entry.button, 283, entry.y, 50, 29);
    }

    label(QStringLiteral("Word文件列表："), 6, 55, 67, 8);

    auto* format = new QComboBox(this);
    setControlId(format, IDC_IMAGE_FORMAT);
    place(format, 57, 289, 47, 30);
    // The template's height is that of the dropped-down list; the closed box keeps its own.
    format->resize(format->width(), format->sizeHint().height());
    m_templateGeometry.insert(format, format->geometry());

    label(QStringLiteral("图片输出格式："), 6, 289, 49, 8);
    label(QStringLiteral("输出文件目录："), 6, 313, 49, 8);

    auto* outputDir = new QLineEdit(this);
    setControlId(outputDir, IDC_OUTPUT_DIR);
    place(outputDir, 57, 310, 190, 15);
    outputDir->setReadOnly(true);

    // Stop takes Start's place while a batch runs, and is out of the way otherwise.
    setControlId(&m_btnStop, IDC_STOP_CONVERT);
    place(&m_btnStop, 283, 159, 50, 29);
    m_btnStop.hide();

    setControlId(&m_btnChooseDir, IDC_CHOOSE_DIR);
    place(&m_btnChooseDir, 258, 310, 39, 15);
    setControlId(&m_btnOpenDir, IDC_OPEN_DIR);
    place(&m_btnOpenDir, 299, 310, 39, 15);

    label(QStringLiteral("图片尺寸："), 133, 292, 35, 8);
    // The three are one tab stop, at the checked choice, as a dialog's group of choices is
    // reached; within the group the arrow keys move the choice (Qt's own handling of a group).
    auto* sizes = new QButtonGroup(this);
    connect(sizes, &QButtonGroup::buttonToggled, this, [sizes] {
        for (QAbstractButton* size : sizes->buttons())
            size->setFocusPolicy(size->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    });
    const struct {
        const char16_t* text;
        int id;
        int x;
    } sizeChoices[] = {
        {u"大", IDC_SIZE_LARGE, 170}, {u"中", IDC_SIZE_MEDIUM, 194}, {u"小", IDC_SIZE_SMALL, 219}};
    QRadioButton* sizeButtons[std::size(sizeChoices)] = {};
    for (std::size_t i = 0; i < std::size(sizeChoices); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf16(sizeChoices[i].text), this);
        setControlId(radio, sizeChoices[i].id);
        place(radio, sizeChoices[i].x, 292, 23, 11);
        sizes->addButton(radio, sizeChoices[i].id);
        sizeButtons[i] = radio;
    }

    // Beside the sizes: each document's pages in one long picture (long-1.jpg) instead of a
    // picture per page.
    auto* longPicture = new QCheckBox(QStringLiteral("合并为长图"), this);
    setControlId(longPicture, IDC_LONG_PICTURE);
    place(longPicture, 245, 292, 50, 11);
    // After it: tracked changes drawn as LibreOffice marks them, as `--markup changes` does.
    auto* showChanges = new QCheckBox(QStringLiteral("显示修订"), this);
    setControlId(showChanges, IDC_SHOW_CHANGES);
    place(showChanges, 297, 292, 45, 11);

    label(QStringLiteral("提示：支持文件直接拖入到列表"), 163, 55, 98, 8);
    // A folder with its subfolders, in the row above the list, between its two labels.
    setControlId(&m_btnAddFolder, IDC_ADD_FOLDER);
    place(&m_btnAddFolder, 100, 51, 44, 15);

    m_progressText = new QLabel(this);
    setControlId(m_progressText, IDC_PROGRESS_TEXT);
    m_progressText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    placeProgressText();

    QWidget* tabOrder[] = {defaultButton,   &m_btnExit,    &m_fileList,    &m_btnAdd,
                           &m_btnAddFolder, &m_btnRemove,  &m_btnClear,    &m_btnStart,
                           &m_btnStop,      &m_btnAbout,   format,         outputDir,
                           &m_btnChooseDir, &m_btnOpenDir, sizeButtons[0], sizeButtons[1],
                           sizeButtons[2],  longPicture,   showChanges};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The template's size is where the window starts; it may grow, and shrink as far as half the
    // list's height, so that it fits a small or highly scaled screen.
    m_templateSize = dialogUnitsToPixels(QRect(0, 0, 351, 350), base).size();
    resize(m_templateSize);
    setMinimumSize(m_templateSize.width(),
                   m_templateSize.height() - m_templateGeometry.value(&m_fileList).height() / 2);

    connect(&m_btnAdd, &QPushButton::clicked, this, &CTessalyDlg::OnAddFile);
    connect(&m_btnAddFolder, &QPushButton::clicked, this, &CTessalyDlg::OnAddFolder);
    m_fileList.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_fileList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const std::unique_ptr<QMenu> menu = listMenu(m_fileList.indexAt(at).row());
        menu->exec(m_fileList.viewport()->mapToGlobal(at));
    });
    connect(&m_btnRemove, &QPushButton::clicked, this, &CTessalyDlg::OnRemoveFile);
    connect(&m_btnClear, &QPushButton::clicked, this, &CTessalyDlg::OnClearList);
    connect(&m_btnChooseDir, &QPushButton::clicked, this, &CTessalyDlg::OnChooseFolder);
    connect(&m_btnAbout, &QPushButton::clicked, this, &CTessalyDlg::OnAbout);
    connect(&m_btnOpenDir, &QPushButton::clicked, this, &CTessalyDlg::OnOpenFolder);
    connect(&m_btnStart, &QPushButton::clicked, this, &CTessalyDlg::OnStartConvert);
    connect(&m_btnStop, &QPushButton::clicked, this, &CTessalyDlg::OnStopConvert);
    connect(&m_fileList, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { openFolderOfRow(row); });
    connect(&m_btnExit, &QPushButton::clicked, this, &CTessalyDlg::OnExit);
}

void CTessalyDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);

    auto* format = static_cast<QComboBox*>(control(IDC_IMAGE_FORMAT));
    format->addItems({QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp")});
    format->model()->sort(0);
    format->setCurrentIndex(1);

    m_fileList.setColumns({QStringLiteral("文件路径"), QStringLiteral("转换状态")}, 105);
    m_fileList.horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_fileList.horizontalHeader()->setSectionsMovable(true);
    m_fileList.verticalHeader()->hide();
    m_fileList.setShowGrid(true);
    m_fileList.setWordWrap(false);
    m_fileList.setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fileList.setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_fileList.setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The list is one stop on the way round the dialog; the arrow keys move within it.
    m_fileList.setTabKeyNavigation(false);
    // A long path gives way in its middle, so that the file name at its end stays in view.
    m_fileList.setItemDelegateForColumn(0, new DocumentPathDelegate(&m_fileList));
    m_fileList.setTextElideMode(Qt::ElideMiddle);

    static_cast<QLineEdit*>(control(IDC_OUTPUT_DIR))->setText(startingOutputFolder());
    static_cast<QRadioButton*>(control(IDC_SIZE_MEDIUM))->setChecked(true);
    setWindowTitle(productDisplayName());
    // LibreOffice takes half a second and more to start: it starts now, so that Start finds it
    // ready.
    m_servers.warmUp(1);
}

void CTessalyDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    OnEraseBkgnd(painter);
    OnPaint(painter);
}

// The skin is stretched over the template's size, both sides scaled on their own, and drawn
// from the top left corner; a larger window shows the skin's own flat grey beyond it, so the
// banner keeps its shape whatever the window's size. Only the scaled copy is kept, made once.
const QPixmap& CTessalyDlg::skinForCurrentSize() {
    if (m_scaledSkin.size() != m_templateSize) {
        registerTessalyResources();
        const QImage skin(QStringLiteral(":/skin/main-background.png"));
        m_scaledSkin = skin.isNull()
                           ? QPixmap()
                           : QPixmap::fromImage(skin.scaled(m_templateSize, Qt::IgnoreAspectRatio,
                                                            Qt::SmoothTransformation));
    }
    return m_scaledSkin;
}

void CTessalyDlg::OnEraseBkgnd(QPainter& painter) {
    painter.fillRect(rect(), busy_indicator::clearingColour());
    const QPixmap& skin = skinForCurrentSize();
    if (!skin.isNull())
        painter.drawPixmap(0, 0, skin);
}

// The list takes what the window gains or loses; the buttons beside it keep to the right edge,
// the choices below it to the bottom edge, and the output folder's box widens with the window.
void CTessalyDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int dx = width() - m_templateSize.width();
    const int dy = height() - m_templateSize.height();
    const QRect list = m_templateGeometry.value(&m_fileList);
    const QRect folderBox = m_templateGeometry.value(control(IDC_OUTPUT_DIR));
    for (auto placed = m_templateGeometry.cbegin(); placed != m_templateGeometry.cend(); ++placed) {
        QWidget* widget = placed.key();
        QRect at = placed.value();
        if (widget == &m_fileList) {
            at.adjust(0, 0, dx, dy);
        } else if (at.top() >= list.bottom()) {
            at.translate(0, dy);
            if (widget == control(IDC_OUTPUT_DIR))
                at.adjust(0, 0, dx, 0);
            else if (at.left() >= folderBox.right())
                at.translate(dx, 0);
        } else if (at.left() >= list.right()) {
            at.translate(dx, 0);
            // A shorter list draws the column of buttons beside it together, so that the
            // column ends where the list does.
            if (dy < 0) {
                const double scale = double(list.height() + dy) / list.height();
                at = QRect(at.left(), list.top() + int((at.top() - list.top()) * scale), at.width(),
                           int(at.height() * scale));
            }
        }
        widget->setGeometry(at);
    }
    if (m_progressText)
        placeProgressText();
}

// A window taller than the screen's free area would have its bottom out of reach: it opens as
// tall as the area allows, at the area's top.
void CTessalyDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_fittedToScreen || !screen())
        return;
    m_fittedToScreen = true;
    const QRect available = screen()->availableGeometry();
    // Before the window manager has framed the window its frame is not known; a title bar is
    // about this tall.
    const int frame = std::max(frameGeometry().height() - height(), 32);
    const QSize fitted = fittedWindowSize(size(), minimumSize(), available.size(), frame);
    if (fitted == size())
        return;
    resize(fitted);
    move(x(), std::max(available.top(), std::min(y(), available.bottom() - frame - height())));
}

void CTessalyDlg::OnPaint(QPainter& painter) {
    const QPoint origin = busy_indicator::origin(size());
    if (m_indicatorCleared)
        painter.fillRect(busy_indicator::clearedArea(origin), busy_indicator::clearingColour());
    if (m_drawnBusyStep > 0)
        busy_indicator::paint(painter, origin, m_drawnBusyStep);
}

void CTessalyDlg::keyPressEvent(QKeyEvent* event) {
    // Enter away from a push button goes to the hidden default button, which Qt's dialog would
    // not press while it is hidden; a focused push button takes Enter itself before it gets here.
    // Delete in the list removes its selected rows, as the Remove button does, and not while
    // the Remove button is disabled by a batch.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier &&
        focusWidget() == &m_fileList) {
        if (m_btnRemove.isEnabled())
            OnRemoveFile();
        return;
    }
    if (isPlainEnter(*event)) {
        static_cast<QPushButton*>(control(IDOK))->click();
        return;
    }
    // The sizes stand in a row, where Qt's group moves only with Left and Right; Up and Down
    // move the choice too, as in any group of choices.
    auto* size = qobject_cast<QRadioButton*>(focusWidget());
    if (size && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        QKeyEvent sideways(QEvent::KeyPress,
                           event->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right,
                           event->modifiers());
        QCoreApplication::sendEvent(size, &sideways);
        return;
    }
    QDialog::keyPressEvent(event);
}

// X11 desktops give an application no way into the window menu, so the About entry lives in
// the dialog's own context menu.
void CTessalyDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("关于 Tessaly(&A)..."), this,
                   [this] { OnSysCommand(IDM_ABOUTBOX); });
    menu.exec(event->globalPos());
}

// The list's own menu: the editing commands where the mouse is, and what can be done with the
// row under it. What a batch disables is disabled here too.
std::unique_ptr<QMenu> CTessalyDlg::listMenu(int row) {
    auto menu = std::make_unique<QMenu>(this);
    const bool idle = !m_batchRunning;
    menu->addAction(QStringLiteral("添加文件"), this, &CTessalyDlg::OnAddFile)->setEnabled(idle);
    menu->addAction(QStringLiteral("添加目录"), this, &CTessalyDlg::OnAddFolder)->setEnabled(idle);
    menu->addSeparator();
    QAction* remove =
        menu->addAction(QStringLiteral("移除选中项"), this, &CTessalyDlg::OnRemoveFile);
    remove->setShortcut(QKeySequence::Delete);
    remove->setEnabled(idle && !selectedRows().isEmpty());
    menu->addAction(QStringLiteral("清空列表"), this, &CTessalyDlg::OnClearList)
        ->setEnabled(idle && m_fileList.rowCount() > 0);
    menu->addSeparator();
    const QTableWidgetItem* state = row >= 0 ? m_fileList.item(row, 1) : nullptr;
    menu->addAction(QStringLiteral("打开所在目录"), this, [this, row] { openFolderOfRow(row); })
        ->setEnabled(state && !state->data(kFolderRole).toString().isEmpty());
    bool anyFailed = false;
    for (int each = 0; each < m_fileList.rowCount() && !anyFailed; ++each)
        anyFailed = m_fileList.item(each, 1) && m_fileList.item(each, 1)->text() == kFailedState;
    menu->addAction(QStringLiteral("重新转换失败项"), this, &CTessalyDlg::OnRetryFailed)
        ->setEnabled(idle && anyFailed);
    return menu;
}

WindowChoices CTessalyDlg::choices() const {
    WindowChoices chosen;
    chosen.outputFolder = outputFolder();
    chosen.imageFormat = imageFormat();
    chosen.imageSize = imageSize();
    chosen.addFolder = m_addFolder;
    return chosen;
}

// What no longer holds (a folder since removed, a format this build does not offer) leaves the
// default in place.
void CTessalyDlg::restoreChoices(const WindowChoices& remembered) {
    if (!remembered.outputFolder.isEmpty() && QFileInfo(remembered.outputFolder).isDir())
        static_cast<QLineEdit*>(control(IDC_OUTPUT_DIR))->setText(remembered.outputFolder);
    auto* format = static_cast<QComboBox*>(control(IDC_IMAGE_FORMAT));
    if (const int index = format->findText(remembered.imageFormat); index >= 0)
        format->setCurrentIndex(index);
    const int sizes[] = {IDC_SIZE_LARGE, IDC_SIZE_MEDIUM, IDC_SIZE_SMALL};
    if (remembered.imageSize >= 1 && remembered.imageSize <= 3)
        static_cast<QRadioButton*>(control(sizes[remembered.imageSize - 1]))->setChecked(true);
    if (!remembered.addFolder.isEmpty() && QFileInfo(remembered.addFolder).isDir())
        m_addFolder = remembered.addFolder;
}

void CTessalyDlg::OnSysCommand(int command) {
    if ((command & 0xFFF0) == IDM_ABOUTBOX)
        OnAbout();
}

void CTessalyDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

// The documents of one addition go to the top, in the order they were chosen or dropped, so
// that the newest addition shows first and the batch takes each addition's documents in its
// own order. A path's cell may show it shortened; its tooltip gives it whole.
void CTessalyDlg::insertDocumentRows(const QStringList& paths) {
    m_fileList.setUpdatesEnabled(false);
    for (int i = 0; i < paths.size(); ++i) {
        m_fileList.insertRow(i);
        auto* pathItem = new QTableWidgetItem(paths[i]);
        pathItem->setToolTip(paths[i]);
        m_fileList.setItem(i, 0, pathItem);
        m_fileList.setItem(i, 1, new QTableWidgetItem(kPendingState));
    }
    m_fileList.setUpdatesEnabled(true);
}

// The system's own text for the first of a kind; how many there were when there were more,
// in one box, so that a drop of hundreds asks for one click at most per kind of refusal.
static QString onceFor(const QString& text, int count, const QString& skipped) {
    return count == 1 ? text : text + QStringLiteral("\n已跳过 %1 个%2").arg(count).arg(skipped);
}

// Folders bring every document below them; a named file must pass the name test. What is
// listed already, or twice in one addition, is left out and the rest goes on.
void CTessalyDlg::addDocuments(const QStringList& paths) {
    QSet<QString> listed;
    for (int row = 0; row < m_fileList.rowCount(); ++row)
        if (const QTableWidgetItem* item = m_fileList.item(row, 0))
            listed.insert(item->text());
    QStringList added;
    int notDocuments = 0;
    int duplicates = 0;
    QStringList emptyFolders;
    const auto take = [&](const QString& path) {
        if (listed.contains(path)) {
            ++duplicates;
            return;
        }
        listed.insert(path);
        added << path;
    };
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
            const QStringList found = documentsInFolder(path);
            if (found.isEmpty())
                emptyFolders << path;
            for (const QString& document : found)
                take(document);
        } else if (!isWordDocumentName(path)) {
            ++notDocuments;
        } else {
            take(path);
        }
    }
    insertDocumentRows(added);
    if (notDocuments > 0)
        m_prompter.information(this, onceFor(QStringLiteral("文件必须是doc或docx"), notDocuments,
                                             QStringLiteral("不是Word文档的文件")));
    if (duplicates > 0)
        m_prompter.information(
            this, onceFor(kAlreadyListed, duplicates, QStringLiteral("已在列表中的文件")));
    if (!emptyFolders.isEmpty())
        m_prompter.information(
            this, QStringLiteral("文件夹中没有可转换的文件：\n%1").arg(emptyFolders.join(u'\n')));
}

void CTessalyDlg::OnAddFile() {
    const QStringList paths = m_prompter.openFiles(this, documentFileFilter(), m_addFolder);
    if (paths.isEmpty())
        return;
    m_addFolder = QFileInfo(paths.first()).absolutePath();
    addDocuments(paths);
}

void CTessalyDlg::OnAddFolder() {
    const QString folder =
        m_prompter.chooseFolder(this, QStringLiteral("请选择要添加的文件夹"), m_addFolder);
    if (folder.isEmpty())
        return;
    m_addFolder = QDir::cleanPath(folder);
    addDocuments({m_addFolder});
}

void CTessalyDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CTessalyDlg::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << QDir::toNativeSeparators(url.toLocalFile());
    }
    event->acceptProposedAction();
    OnDropFiles(paths);
}

void CTessalyDlg::OnDropFiles(const QStringList& paths) {
    // The Add button is disabled exactly while a batch runs, and the batch addresses its
    // documents by row, so the list must not change under it.
    if (!m_btnAdd.isEnabled())
        return;
    addDocuments(paths);
}

QList<int> CTessalyDlg::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_fileList.selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Every selected row goes, after one question.
void CTessalyDlg::OnRemoveFile() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        m_prompter.information(this, QStringLiteral("请选择一项"));
        return;
    }
    const QString question = rows.size() == 1
                                 ? QStringLiteral("确定删除吗")
                                 : QStringLiteral("确定删除吗\n共选中 %1 个文件").arg(rows.size());
    if (!m_prompter.questionOkCancel(this, question))
        return;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        m_fileList.removeRow(*row);
    m_prompter.information(this, kDeleted);
}

void CTessalyDlg::OnClearList() {
    if (m_fileList.rowCount() == 0) {
        m_prompter.information(this, QStringLiteral("无可清理文件"));
        return;
    }
    if (!m_prompter.questionOkCancel(this, QStringLiteral("确定清空列表吗")))
        return;
    m_fileList.setRowCount(0);
    m_prompter.information(this, kDeleted);
}

// A focused control that is disabled hands the focus to the next one in the tab order, which for
// Start is About: Enter would then open the About box instead of asking whether to leave. The
// list takes it instead, where Enter asks, as everywhere away from a button.
void CTessalyDlg::keepFocusOffBatchControls() {
    const QWidget* focused = focusWidget();
    for (int id : kBatchControls) {
        if (focused && focused == control(id)) {
            m_fileList.setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void CTessalyDlg::setBatchControlsEnabled(bool enabled) {
    for (int id : kBatchControls)
        control(id)->setEnabled(enabled);
}

void CTessalyDlg::OnStartConvert() {
    if (m_fileList.rowCount() == 0) {
        m_prompter.information(this, QStringLiteral("无可转换的文件"));
        return;
    }
    QList<int> rows;
    for (int row = 0; row < m_fileList.rowCount(); ++row)
        rows << row;
    startBatch(rows);
}

void CTessalyDlg::OnRetryFailed() {
    if (m_batchRunning)
        return;
    QList<int> rows;
    for (int row = 0; row < m_fileList.rowCount(); ++row) {
        const QTableWidgetItem* state = m_fileList.item(row, 1);
        if (state && state->text() == kFailedState)
            rows << row;
    }
    if (rows.isEmpty()) {
        m_prompter.information(this, QStringLiteral("没有转换失败的文件"));
        return;
    }
    startBatch(rows);
}

QString CTessalyDlg::outputFolder() const {
    return static_cast<QLineEdit*>(control(IDC_OUTPUT_DIR))->text();
}

QString CTessalyDlg::imageFormat() const {
    return static_cast<QComboBox*>(control(IDC_IMAGE_FORMAT))->currentText();
}

// 1 large, 2 medium, 3 small, as the size buttons are checked.
std::int32_t CTessalyDlg::imageSize() const {
    const auto checked = [this](int id) {
        return static_cast<QRadioButton*>(control(id))->isChecked();
    };
    return checked(IDC_SIZE_LARGE) ? 1 : checked(IDC_SIZE_MEDIUM) ? 2 : 3;
}

void CTessalyDlg::startBatch(const QList<int>& rows) {
    // What would fail every page (no folder, no writing, a full disk) is said once, here,
    // instead of once a page.
    const QString problem = outputFolderProblem(outputFolder(), imageFormat(), imageSize());
    if (!problem.isEmpty()) {
        m_prompter.information(this, problem + QStringLiteral("\n转换未开始。"));
        return;
    }
    keepFocusOffBatchControls();
    setBatchControlsEnabled(false);
    m_btnStart.hide();
    m_btnStop.setEnabled(true);
    m_btnStop.show();
    m_batchRunning = true;
    m_stopRequested = false;
    m_batchRows = rows;
    m_batchRowNoticed = QList<bool>(rows.size(), false);
    m_progress.start(int(rows.size()), BatchProgress::Clock::now());
    showProgressText();
    m_fileList.followBatchFromTheTop();
    fillConversionRequest(rows);
    m_notifier.beginBatch();
    m_busyTimer.start(kBusyTickIntervalMs, this);
    startWorker();
}

void CTessalyDlg::OnStopConvert() {
    if (!m_batchRunning || m_stopRequested)
        return;
    m_stopRequested = true;
    m_notifier.releaseWaitingWorker();
    m_btnStop.setEnabled(false);
    m_progressText->setText(QStringLiteral("正在停止……当前图片写完即停"));
}

void CTessalyDlg::fillConversionRequest(const QList<int>& rows) {
    // The worker of the previous batch has posted its end notice but may not have returned yet;
    // the request must not change under it.
    if (m_worker)
        m_worker->wait();

    g_jobFiles.clear();
    for (int row : rows) {
        const QTableWidgetItem* item = m_fileList.item(row, 0);
        g_jobFiles.append(item ? item->text() : QString());
    }
    g_imageSize = imageSize();
    g_longPicture = static_cast<QCheckBox*>(control(IDC_LONG_PICTURE))->isChecked();
    g_markup = static_cast<QCheckBox*>(control(IDC_SHOW_CHANGES))->isChecked() ? Markup::Changes
                                                                               : Markup::None;
    g_imageFormat = imageFormat();
    g_outputDir = outputFolder();
}

void CTessalyDlg::startWorker() {
    m_stopRequested = false;
    m_worker.reset(QThread::create([this] {
        ConvertThreadContext context;
        context.mainWindow = this;
        context.notifier = &m_notifier;
        context.stopRequested = &m_stopRequested;
        context.officeJobs = defaultJobs();
        context.drawingThreads = defaultDrawingThreads();
        context.tessalyVersion = ProgramVersions::current().tessaly;
        context.libreOfficeVersion = ProgramVersions::current().libreOffice;
        // Each office thread's server waits for its next document while the batch runs; one
        // stays warm for the next batch.
        m_servers.warmUp(context.officeJobs);
        ConvertThreadProc(&context);
        m_servers.warmUp(1);
    }));
    m_worker->start(QThread::IdlePriority);
}

void CTessalyDlg::customEvent(QEvent* event) {
    if (event->type() == WM_PAGE_WRITTEN) {
        m_progress.pageWritten();
        showProgressText();
        return;
    }
    if (event->type() != WM_CONVERT_PROGRESS) {
        QDialog::customEvent(event);
        return;
    }
    const auto* progress = static_cast<const ConvertProgressEvent*>(event);
    OnConvertProgress(progress->wParam(), progress->lParam(), progress->reason(), progress->pages(),
                      progress->folder());
}

// Outside a batch (a notice sent by hand) a notice names the row itself.
int CTessalyDlg::rowOfJob(std::intptr_t job) const {
    if (m_batchRows.isEmpty())
        return job >= 0 && job < m_fileList.rowCount() ? int(job) : -1;
    return job >= 0 && job < m_batchRows.size() ? m_batchRows[job] : -1;
}

void CTessalyDlg::OnConvertProgress(std::intptr_t wParam, std::intptr_t lParam,
                                    const FailureReason& reason, std::int32_t pages,
                                    const QString& folder) {
    if (wParam == kBatchEnded) {
        endBatch();
        return;
    }
    const int row = rowOfJob(wParam);
    if (row >= 0 && row < m_fileList.rowCount()) {
        if (wParam < m_batchRowNoticed.size())
            m_batchRowNoticed[wParam] = true;
        showDocumentOutcome(row, lParam == kDocumentConverted, reason, pages, folder);
        m_fileList.followBatch(row);
    }
    m_busyStep = 0;
    showProgressText();
}

// A document that could not be converted must not read as done; the state's tooltip says why,
// and a later success takes the reason away. One that a stop cut short waits for the next
// batch.
void CTessalyDlg::showDocumentOutcome(int row, bool converted, const FailureReason& reason,
                                      std::int32_t pages, const QString& folder) {
    const bool stopped = !converted && reason.kind == FailureKind::Stopped;
    QString state = kFailedState;
    if (converted)
        state = pages > 0 ? QStringLiteral("完成（%1页）").arg(pages) : kConvertedState;
    else if (stopped)
        state = kPendingState;
    QTableWidgetItem* item = m_fileList.item(row, 1);
    if (!item) {
        item = new QTableWidgetItem;
        m_fileList.setItem(row, 1, item);
    }
    item->setText(state);
    item->setToolTip(converted || stopped ? QString() : reason.chinese());
    item->setData(kFolderRole, converted ? folder : QString());
    if (!m_batchRunning)
        return;
    if (converted) {
        m_progress.documentConverted();
    } else if (!stopped) {
        const QTableWidgetItem* path = m_fileList.item(row, 0);
        const QString why = reason.chinese();
        m_progress.documentFailed((path ? path->text() : QString()) +
                                  (why.isEmpty() ? QString() : QStringLiteral("：") + why));
    }
}

void CTessalyDlg::endBatch() {
    const bool wasRunning = m_batchRunning;
    // Rows a stopped batch never began wait for the next one.
    for (qsizetype job = 0; job < m_batchRows.size(); ++job) {
        QTableWidgetItem* state = m_fileList.item(m_batchRows[job], 1);
        if (!m_batchRowNoticed[job] && state) {
            state->setText(kPendingState);
            state->setToolTip(QString());
        }
    }
    m_batchRows.clear();
    m_batchRowNoticed.clear();
    setBatchControlsEnabled(true);
    m_btnStop.hide();
    m_btnStart.show();
    m_busyTimer.stop();
    m_batchRunning = false;
    m_drawnBusyStep = 0;
    m_indicatorCleared = true;
    update(busy_indicator::clearedArea(busy_indicator::origin(size())));
    if (!wasRunning)
        return;
    m_progressText->setText(m_progress.tallyText());
    // A dialog that is ending stopped this batch itself; it has no one left to tell.
    if (m_ending)
        return;
    m_prompter.batchSummary(this, m_progress.tallyText(), m_progress.failures(),
                            [this](SummaryChoice choice) {
                                if (choice == SummaryChoice::OpenFolder)
                                    openFolder(outputFolder());
                                else if (choice == SummaryChoice::RetryFailed)
                                    OnRetryFailed();
                            });
}

void CTessalyDlg::showProgressText() {
    if (m_batchRunning && !m_stopRequested)
        m_progressText->setText(m_progress.runningText(BatchProgress::Clock::now()));
}

// Left of the busy indicator, on its band: the numbers read with the squares.
void CTessalyDlg::placeProgressText() {
    const QPoint origin = busy_indicator::origin(size());
    const int left = m_fileList.geometry().left();
    m_progressText->setGeometry(left, origin.y() + 8, std::max(0, origin.x() - left), 24);
}

void CTessalyDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_busyTimer.timerId())
        OnTimer();
    else
        QDialog::timerEvent(event);
}

void CTessalyDlg::OnTimer() {
    showProgressText();
    ++m_busyStep;
    m_drawnBusyStep = m_busyStep;
    if (m_busyStep >= busy_indicator::kSteps)
        m_busyStep = 0;
    m_indicatorCleared = false;
    update(busy_indicator::clearedArea(busy_indicator::origin(size())));
}

void CTessalyDlg::OnChooseFolder() {
    const QString folder = m_prompter.chooseFolder(this, QStringLiteral("请选择一个文件夹"));
    if (!folder.isEmpty())
        static_cast<QLineEdit*>(control(IDC_OUTPUT_DIR))
            ->setText(QDir::toNativeSeparators(QDir::cleanPath(folder)));
}

void CTessalyDlg::OnOpenFolder() {
    openFolder(outputFolder());
}

// A desktop without a file manager (or without the means to find one) would otherwise leave
// the click without any answer.
void CTessalyDlg::openFolder(const QString& folder) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        m_prompter.information(
            this, QStringLiteral("没有找到可以打开目录的文件管理器。\n目录：%1").arg(folder));
}

void CTessalyDlg::openFolderOfRow(int row) {
    const QTableWidgetItem* state = m_fileList.item(row, 1);
    const QString folder = state ? state->data(kFolderRole).toString() : QString();
    if (!folder.isEmpty() && state->text().startsWith(kConvertedState))
        openFolder(folder);
}

void CTessalyDlg::OnExit() {
    QString question = QStringLiteral("您确定要退出吗 ?");
    // Leaving stops the batch: the user should know what is left undone.
    if (m_batchRunning && m_progress.waiting() > 0)
        question +=
            QStringLiteral("\n还有 %1 个文件等待转换，退出将停止转换。").arg(m_progress.waiting());
    if (m_prompter.questionYesNo(this, question))
        QDialog::reject();
}

void CTessalyDlg::reject() {
    OnExit();
}

void CTessalyDlg::done(int result) {
    m_ending = true;
    endOfficeWork();
    QDialog::done(result);
}

// A running batch stops after the pictures being written (a picture is written under another
// name and renamed when complete, so none is left half written), the office servers are killed
// so that a call waiting on one fails at once, the server kept warm for the next batch goes too,
// and the worker is waited for: it uses the window, so it must never outlive it. Once the
// servers are gone nothing it does can take long.
void CTessalyDlg::endOfficeWork() {
    if (m_worker && m_worker->isRunning()) {
        m_stopRequested = true;
        m_notifier.releaseWaitingWorker();
    }
    m_servers.endAll();
    if (m_worker) {
        m_worker->wait();
        m_worker.reset();
    }
}
