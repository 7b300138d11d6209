#pragma once

#include <QString>

// The Chinese for what a failure's detail says. Details come in English from where the failure
// happened: the system's error text, the office server and its client, the picture writer.
// Those known here are given in Chinese; anything else (LibreOffice's own words) gives an empty
// text, so the window's reason stays Chinese from end to end and the command line, which prints
// the English, keeps the whole of it.
QString chineseFailureDetail(const QString& detail);
