#pragma once

#include "engine/pictures/PageExport.h"

#include <QList>
#include <QString>

// A Letter page, a landscape Letter page and an A4 page, each with its lower right quarter
// black, as Word hands them over: numbered 1 to 3 of 3, named "<folder>/<n>.<extension>", at
// `scale` in `colour`.
QList<PageJob> threeTestPages(const QString& folder, const QString& extension, PictureScale scale,
                              PictureColour colour = PictureColour::Full);
