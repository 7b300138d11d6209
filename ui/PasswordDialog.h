#pragma once

#include "engine/batch/ConversionNotifier.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;

// Asks for the password of one document: "请输入密码" with the document's path, a hidden entry,
// "对所有文档使用此密码", "确定" and "跳过". The password leaves the dialog once, through
// takeAnswer, and is not kept in it afterwards.
class PasswordDialog : public QDialog {
public:
    PasswordDialog(QWidget* owner, const QString& documentPath);

    // The answer after the dialog ended: nothing when it was skipped or closed.
    std::optional<IConversionNotifier::PasswordAnswer> takeAnswer();

private:
    QLineEdit* m_password;
    QCheckBox* m_forAll;
};
