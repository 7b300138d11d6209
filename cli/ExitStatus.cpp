/*
 * Boils a batch's outcomes down to one exit status in a single pass, and words the statuses for
 * the help text, whose numbers are typed in by hand and must be kept in step with the enum.
 */
#include "cli/ExitStatus.h"

ExitStatus batchExitStatus(const QList<DocumentOutcome>& outcomes, const QList<bool>& skipped) {
    bool anyFailed = false;
    bool anyConverted = false;
    bool serverCannotStart = false;
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        // value() yields false past the end, so a short or empty `skipped` counts the remaining
        // documents as tried.
        if (skipped.value(i))
            continue;
        if (outcomes[i].converted) {
            anyConverted = true;
            continue;
        }
        anyFailed = true;
        serverCannotStart |= outcomes[i].reason.kind == FailureKind::CannotStartServer;
    }
    // Also the result for an empty batch or one where everything was skipped.
    if (!anyFailed)
        return kExitConverted;
    // Skipped documents don't count as converted: nine skipped and one CannotStartServer give 3;
    // one fresh conversion besides makes it 1.
    return serverCannotStart && !anyConverted ? kExitUnfitMachine : kExitSomeFailed;
}

QString exitStatusHelp() {
    return QStringLiteral(
        "Exit status:\n"
        "  0      every document converted, or skipped as converted before\n"
        "  1      some documents failed (the lines above and --report say which); the\n"
        "         others converted. A run with --skip-existing tries only those again.\n"
        "  2      usage or set-up error: nothing was converted (the command line is\n"
        "         wrong, or the temporary folder cannot be written)\n"
        "  3      unfit machine: nothing was converted because the office server cannot\n"
        "         start here (no Landlock in the kernel, no LibreOffice, ...); the same\n"
        "         documents may convert on another machine\n"
        "  128+N  ended by signal N (Ctrl-C: 130)\n");
}
