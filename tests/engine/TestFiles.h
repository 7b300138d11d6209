#pragma once

#include <QString>
#include <QStringList>

// Every file under `folder`, hidden ones included (a half-written save file would be one), as
// paths relative to it, sorted.
QStringList filesUnder(const QString& folder);
