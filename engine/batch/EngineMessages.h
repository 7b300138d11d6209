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

} // namespace engine_messages
