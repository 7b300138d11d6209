/*
 * Builds a modal-style form for one document's password and hands the entry over after the dialog
 * has ended. Both buttons end it through accept or reject, and takeAnswer reads that result to
 * tell an answer from a skip.
 */
#include "ui/PasswordDialog.h"

#include "ui/DialogPrompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog(QWidget* owner, const QString& documentPath)
    : QDialog(owner), m_password(new QLineEdit(this)),
      m_forAll(new QCheckBox(QStringLiteral("对所有文档使用此密码"), this)) {
    setWindowTitle(DialogPrompter::caption());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入密码"), this));
    auto* document = new QLabel(documentPath, this);
    // Plain text keeps a path containing markup characters from being rendered as rich text.
    document->setTextFormat(Qt::PlainText);
    layout->addWidget(document);
    // Not shown, and kept out of the clipboard and of input methods' memories.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText);
    layout->addWidget(m_password);
    layout->addWidget(m_forAll);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("跳过"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::optional<IConversionNotifier::PasswordAnswer> PasswordDialog::takeAnswer() {
    std::optional<IConversionNotifier::PasswordAnswer> answer;
    // Closing the window counts as a rejection, so the answer stays empty, whereas an accepted
    // empty entry is still an answer.
    if (result() == QDialog::Accepted)
        answer = IConversionNotifier::PasswordAnswer{m_password->text(), m_forAll->isChecked()};
    // Cleared after a skip too. Call this once: a second call after acceptance would return an
    // empty password.
    m_password->clear();
    return answer;
}
