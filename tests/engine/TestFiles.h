#pragma once

#include <QString>
#include <QStringList>

// Every file under `folder`, hidden ones included (a half-written save file would be one), as
// paths relative to it, sorted; left out are the files a batch leaves on purpose beside the
// pictures: the claim that names a folder's document and the completion records.
QStringList filesUnder(const QString& folder);
