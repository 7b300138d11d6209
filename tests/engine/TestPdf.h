#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSizeF>

// A one-page PDF of `pageSize` (millimetres) on which the rectangle `blackArea`, given as
// fractions of the page (0..1), is filled black.
QByteArray makeTestPdf(QSizeF pageSize, QRectF blackArea);
