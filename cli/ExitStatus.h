#pragma once

#include "engine/batch/DocumentOutcome.h"

#include <QList>
#include <QString>

// What tessaly-convert's exit status tells a script or a scheduler. A signal ends the program by
// that signal, which a shell shows as 128 + its number.
enum ExitStatus : int {
    kExitConverted = 0,    // every document converted, or skipped as converted before
    kExitSomeFailed = 1,   // some documents failed; the others converted
    kExitUsage = 2,        // the command line or the set-up is wrong; nothing was converted
    kExitUnfitMachine = 3, // nothing converted because the office server cannot start here
};

// The status of a finished batch. `skipped[i]`: the document was converted by an earlier run.
// The machine is unfit when the office server could not be started for a document and none
// converted: a scheduler then runs the same documents on another machine, while a document that
// fails for its own sake (status 1) would fail anywhere.
ExitStatus batchExitStatus(const QList<DocumentOutcome>& outcomes, const QList<bool>& skipped);

// The statuses as --help lists them.
QString exitStatusHelp();
