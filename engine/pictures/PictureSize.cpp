/*
 * Gives 4200 x 5940, 2100 x 2970 or 840 x 1188 pixels in portrait, and the sides swapped in
 * landscape.
 */
#include "engine/pictures/PictureSize.h"

#include "common/WordDispIds.h"

QSize pictureSize(std::int32_t sizeChoice, std::int32_t orientation) {
    int scale = 10;
    if (sizeChoice == 1)
        scale = 20;
    else if (sizeChoice == 3)
        scale = 4;
    const QSize portrait(210 * scale, 297 * scale);
    return orientation == word_dispid::wdOrientLandscape ? portrait.transposed() : portrait;
}
