#pragma once

class QFileDialog;

// Qt's file dialog writes sizes and dates in the desktop's locale ("16 Dec 2026 02:57:56",
// "12.5 KiB" on a C.UTF-8 desktop); the window's file dialogs write them in the window's own,
// Chinese, locale, as the rest of the dialog reads.
void showFileDetailsInChinese(QFileDialog& dialog);
