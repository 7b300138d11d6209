#pragma once

class QMessageBox;

// Readies a message box, once its texts, icon and buttons are set, to be shown: wide enough for
// the window manager to show its caption whole, its texts and buttons centred.
void fitMessageBox(QMessageBox& box);
