/*
 * Defines the request's globals, with the values they start from.
 */
#include "engine/batch/ConversionRequest.h"

QStringList g_jobFiles;
QString g_imageFormat;
std::int32_t g_imageSize = 0;
QString g_outputDir;
bool g_longPicture = false;
Markup g_markup = Markup::None;
