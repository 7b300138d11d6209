#pragma once

#include <QByteArray>
#include <QSizeF>

// The size of the page, given as the bytes of a one-page PDF, in points as it is shown (its
// rotation taken into account); empty when the bytes are not a PDF with a page.
QSizeF pagePointSize(const QByteArray& pdfBytes);
