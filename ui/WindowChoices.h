#pragma once

#include <QString>

class QSettings;

// What the window remembers from one run to the next, as desktop converters do: where the
// pictures went, in which format and size, and where documents were last added from. Empty or
// zero for what was never chosen.
struct WindowChoices {
    QString outputFolder;
    QString imageFormat;
    int imageSize = 0; // 1 large, 2 medium, 3 small
    QString addFolder;
};

WindowChoices loadWindowChoices(QSettings& settings);
void saveWindowChoices(QSettings& settings, const WindowChoices& choices);
