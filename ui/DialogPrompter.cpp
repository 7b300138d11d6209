#include "DialogPrompter.h"

#include "PromptScript.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::StandardButton askPlainBox(QWidget* owner, const QString& text,
                                        QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, DialogPrompter::caption(), text, buttons, owner);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

QString DialogPrompter::caption() {
    return QCoreApplication::applicationName();
}

void DialogPrompter::information(QWidget* owner, const QString& text) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::Information, text, caption());
        return;
    }
    askPlainBox(owner, text, QMessageBox::Ok);
}

QMessageBox* DialogPrompter::warningWithoutWaiting(QWidget* owner, const QString& text,
                                                   std::function<void()> dismissed) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::Warning, text, caption());
        dismissed();
        return nullptr;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, caption(), text, QMessageBox::Ok, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box,
                     [dismissed = std::move(dismissed)] { dismissed(); });
    box->open();
    return box;
}

bool DialogPrompter::questionOkCancel(QWidget* owner, const QString& text) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::QuestionOkCancel, text, caption());
        return script->takeConfirmation();
    }
    return askPlainBox(owner, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool DialogPrompter::questionYesNo(QWidget* owner, const QString& text) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::QuestionYesNo, text, caption());
        return script->takeConfirmation();
    }
    return askPlainBox(owner, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString DialogPrompter::openFile(QWidget* owner, const QString& filter) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::OpenFile, filter, QString());
        return script->takePath();
    }
    return QFileDialog::getOpenFileName(owner, QString(), QString(), filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString DialogPrompter::chooseFolder(QWidget* owner, const QString& title) {
    if (PromptScript* script = PromptScript::active()) {
        script->record(PromptKind::ChooseFolder, title, QString());
        return script->takePath();
    }
    return QFileDialog::getExistingDirectory(owner, title);
}
