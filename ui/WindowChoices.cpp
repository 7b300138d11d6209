/*
 * Reads and writes the window's remembered choices through a settings object supplied by the
 * caller. Loading and saving share the keys below, so renaming one loses the value already stored
 * under it.
 */
#include "ui/WindowChoices.h"

#include <QSettings>

namespace {
const QString kOutputFolder = QStringLiteral("window/outputFolder");
const QString kImageFormat = QStringLiteral("window/imageFormat");
const QString kImageSize = QStringLiteral("window/imageSize");
const QString kAddFolder = QStringLiteral("window/addFolder");
} // namespace

WindowChoices loadWindowChoices(QSettings& settings) {
    WindowChoices choices;
    choices.outputFolder = settings.value(kOutputFolder).toString();
    choices.imageFormat = settings.value(kImageFormat).toString();
    // A missing or non-numeric entry gives 0, but other numbers pass through without a range
    // check.
    choices.imageSize = settings.value(kImageSize, 0).toInt();
    choices.addFolder = settings.value(kAddFolder).toString();
    return choices;
}

void saveWindowChoices(QSettings& settings, const WindowChoices& choices) {
    settings.setValue(kOutputFolder, choices.outputFolder);
    settings.setValue(kImageFormat, choices.imageFormat);
    settings.setValue(kImageSize, choices.imageSize);
    settings.setValue(kAddFolder, choices.addFolder);
    // Writes the values out now instead of leaving it to a later event loop pass.
    settings.sync();
}
