#include "ui/DialogPrompter.h"

#include "ui/BatchSummaryDialog.h"
#include "ui/ChineseFileDetails.h"
#include "ui/FileDialogLook.h"
#include "ui/MessageBoxLook.h"
#include "ui/PasswordDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::StandardButton askPlainBox(QWidget* owner, const QString& text,
                                        QMessageBox::StandardButtons buttons) {
    QMessageBox box(QMessageBox::NoIcon, DialogPrompter::caption(), text, buttons, owner);
    fitMessageBox(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The chosen paths, or none when the dialog was cancelled.
QStringList runFileDialog(QFileDialog& dialog) {
    showFileDetailsInChinese(dialog);
    giveFileDialogRoom(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

QString DialogPrompter::caption() {
    return QCoreApplication::applicationName();
}

void DialogPrompter::information(QWidget* owner, const QString& text) {
    askPlainBox(owner, text, QMessageBox::Ok);
}

QMessageBox* DialogPrompter::warningWithoutWaiting(QWidget* owner, const QString& text,
                                                   const QString& detail,
                                                   std::function<void()> dismissed) {
    auto* box = new QMessageBox(QMessageBox::Warning, caption(), text, QMessageBox::Ok, owner);
    box->setInformativeText(detail);
    fitMessageBox(*box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QDialog::finished, box,
                     [dismissed = std::move(dismissed)] { dismissed(); });
    box->open();
    return box;
}

QDialog* DialogPrompter::askPasswordWithoutWaiting(
    QWidget* owner, const QString& documentPath,
    std::function<void(std::optional<IConversionNotifier::PasswordAnswer>)> answered) {
    auto* dialog = new PasswordDialog(owner, documentPath);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answered = std::move(answered)] { answered(dialog->takeAnswer()); });
    dialog->open();
    return dialog;
}

bool DialogPrompter::questionOkCancel(QWidget* owner, const QString& text) {
    return askPlainBox(owner, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool DialogPrompter::questionYesNo(QWidget* owner, const QString& text) {
    return askPlainBox(owner, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString DialogPrompter::openFile(QWidget* owner, const QString& filter) {
    QFileDialog dialog(owner, QString(), QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    return runFileDialog(dialog).value(0);
}

QStringList DialogPrompter::openFiles(QWidget* owner, const QString& filter,
                                      const QString& startFolder) {
    QFileDialog dialog(owner, QString(), startFolder, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    return runFileDialog(dialog);
}

QString DialogPrompter::chooseFolder(QWidget* owner, const QString& title,
                                     const QString& startFolder) {
    QFileDialog dialog(owner, title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog).value(0);
}

void DialogPrompter::batchSummary(QWidget* owner, const QString& tally, const QStringList& failures,
                                  std::function<void(SummaryChoice)> chosen) {
    auto* summary = new BatchSummaryDialog(owner, caption(), tally, failures);
    summary->setAttribute(Qt::WA_DeleteOnClose);
    // The window takes the keyboard back, so that Enter after the summary asks before leaving
    // as it did before the batch.
    QObject::connect(summary, &QDialog::finished, summary,
                     [summary, owner, chosen = std::move(chosen)] {
                         if (owner)
                             owner->activateWindow();
                         chosen(summary->choice());
                     });
    summary->open();
}
