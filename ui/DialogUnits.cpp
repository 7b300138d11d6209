#include "ui/DialogUnits.h"

#include <QFontMetrics>

#include <cmath>

namespace {

// The classic rounding multiply-divide; the template coordinates are small and non-negative.
int mulDiv(int value, int numerator, int denominator) {
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

} // namespace

DialogBaseUnits dialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average width over the Latin alphabet, halved with rounding up, as the dialog manager
    // of the template's home platform measures it.
    const int alphabetWidth = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(alphabetWidth / 26 + 1) / 2, metrics.height()};
}

QRect dialogUnitsToPixels(const QRect& dialogUnits, DialogBaseUnits base) {
    const int left = mulDiv(dialogUnits.x(), base.x, 4);
    const int top = mulDiv(dialogUnits.y(), base.y, 8);
    const int right = mulDiv(dialogUnits.x() + dialogUnits.width(), base.x, 4);
    const int bottom = mulDiv(dialogUnits.y() + dialogUnits.height(), base.y, 8);
    return QRect(left, top, right - left, bottom - top);
}
