#pragma once

#include <QSize>

#include <cstdint>

// The fixed picture size of every page of a document: 20, 10 or 4 times 210 x 297 for the
// choices 1 (large), 2 (medium) and 3 (small), width and height swapped when the document
// starts in landscape orientation (1). Any other orientation counts as portrait; a choice
// outside 1 to 3 counts as medium, the window's default.
QSize pictureSize(std::int32_t sizeChoice, std::int32_t orientation);
