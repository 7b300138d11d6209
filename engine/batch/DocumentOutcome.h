#pragma once

#include "common/FailureReason.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// How one document of a batch went.
struct DocumentOutcome {
    bool converted = false;          // every page asked for was written
    std::int32_t pages = 0;          // the document's page count, once known
    std::int32_t pictures = 0;       // pictures written
    FailureReason reason;            // the first thing that went wrong, when it was not converted
    QString folder;                  // where its pictures go (or would have gone)
    bool skipped = false;            // an earlier run converted it already, the same way
    QStringList files;               // the long pictures or sheets written, by name in its folder
    bool openedWithPassword = false; // it wanted a password, and one given opened it
    // An earlier run's record of this very conversion was there, but this picture it vouched for
    // was missing (or had another size): the document was converted again.
    QString pictureUnlikeRecord;
    bool pictureMissing = false;

    // Keeps the first failure: later ones are usually its consequences.
    void fail(FailureReason why) {
        converted = false;
        if (!reason.isFailure())
            reason = std::move(why);
    }
};
