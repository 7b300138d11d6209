/*
 * Builds all widgets in the constructor, then lets the buttons decide how the box ends. Retry and
 * open store their choice before accept() closes it, so choice() is to be read afterwards; leaving
 * any other way keeps the initial Close.
 */
#include "ui/BatchSummaryDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

BatchSummaryDialog::BatchSummaryDialog(QWidget* owner, const QString& caption, const QString& tally,
                                       const QStringList& failures)
    : QDialog(owner) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* tallyLabel = new QLabel(tally, this);
    tallyLabel->setObjectName(QStringLiteral("tally"));
    tallyLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(tallyLabel);

    auto* buttons = new QDialogButtonBox(this);
    // Without failures neither the list nor its two buttons are made, and failureList() stays
    // null.
    if (!failures.isEmpty()) {
        layout->addWidget(new QLabel(QStringLiteral("失败的文件："), this));
        m_failureList = new QPlainTextEdit(failures.join(u'\n'), this);
        m_failureList->setReadOnly(true);
        m_failureList->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_failureList->setMinimumSize(560, 160);
        layout->addWidget(m_failureList);
        QPushButton* copy =
            buttons->addButton(QStringLiteral("复制列表"), QDialogButtonBox::ActionRole);
        // The lambda keeps its own copy of the list, since the constructor's reference may be gone
        // by the time of a click. Copying leaves the box open.
        connect(copy, &QPushButton::clicked, this,
                [failures] { QApplication::clipboard()->setText(failures.join(u'\n')); });
        QPushButton* retry =
            buttons->addButton(QStringLiteral("重新转换失败项"), QDialogButtonBox::ActionRole);
        connect(retry, &QPushButton::clicked, this, [this] {
            m_choice = SummaryChoice::RetryFailed;
            accept();
        });
    }
    QPushButton* open =
        buttons->addButton(QStringLiteral("打开目录"), QDialogButtonBox::ActionRole);
    connect(open, &QPushButton::clicked, this, [this] {
        m_choice = SummaryChoice::OpenFolder;
        accept();
    });
    QPushButton* close = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    close->setDefault(true);
    // This also ends in accept(), so the dialog's result code does not tell the three endings
    // apart; only choice() does.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(buttons);
}
