#pragma once

#include "engine/session/Markup.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// What the window asks the worker to convert. Written by the window's thread only while no batch
// runs, read by the worker; so it needs no lock.
extern QStringList g_jobFiles;   // document paths, top row of the list first
extern QString g_imageFormat;    // "bmp", "jpg" or "png"
extern std::int32_t g_imageSize; // 1 large, 2 medium, 3 small
extern QString g_outputDir;      // the output folder as the window shows it
extern bool g_longPicture;       // each document's pages in one long picture
extern Markup g_markup;          // what the pictures show beside the text
