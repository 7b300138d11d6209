#pragma once

#include <QString>
#include <QUrl>

// Who makes Tessaly and how to reach them: shown by the About box. Kept here, in one place, so
// that a change of address or name touches nothing else.
namespace maker_info {

// Lines that follow the product name in the About text.
inline QString contactLines() {
    return QStringLiteral("出品：青岩图像工作室\n"
                          "邮箱：support@example.com\n"
                          "官网：www.example.com");
}

// The short name drawn under the emblem.
inline QString caption() {
    return QStringLiteral("青岩图像工作室");
}

inline QUrl webSite() {
    return QUrl(QStringLiteral("https://www.example.com/"));
}

} // namespace maker_info
