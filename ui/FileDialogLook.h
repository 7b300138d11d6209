#pragma once

class QFileDialog;

// Gives a file dialog drawn by Qt itself the room to show its detail columns (name, size, type,
// date) whole, in Chinese as in any other language. A dialog of the desktop's own is left alone.
void giveFileDialogRoom(QFileDialog& dialog);
