#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QSizeF>

// A one-page PDF of `pageSize` (millimetres) on which the rectangle `blackArea`, given as
// fractions of the page (0..1), is filled black.
QByteArray makeTestPdf(QSizeF pageSize, QRectF blackArea);

// A one-page PDF of `pageSize` (millimetres) with an ellipse of `colour` inside `ellipseArea`,
// given as fractions of the page: its curved edge leaves pixels partly covered when drawn.
QByteArray makeTestPdfWithEllipse(QSizeF pageSize, QRectF ellipseArea, QColor colour);
