#pragma once

#include <QString>

// What `name` below the descriptor `at` names, relative to `root`: with `at` AT_FDCWD, `name` as
// given; with `name` null, the descriptor itself. How a test that stands in for the system's
// calls tells which file a call is about.
QString pathBelowDescriptor(int at, const char* name, const QString& root);
