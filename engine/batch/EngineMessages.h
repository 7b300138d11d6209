#pragma once

#include <QString>

// The engine's texts for the user, word for word.
namespace engine_messages {

inline QString cannotStartWord() {
    return QStringLiteral("无法启动Word服务器!");
}
inline QString cannotSavePicture() {
    return QStringLiteral("缓存图像文件失败！");
}

// The same texts for the command line, which speaks English.
inline QString inEnglish(const QString& text) {
    if (text == cannotStartWord())
        return QStringLiteral("the office server cannot be started");
    if (text == cannotSavePicture())
        return QStringLiteral("a picture could not be saved");
    return text;
}

} // namespace engine_messages
