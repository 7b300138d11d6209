#pragma once

#include <QString>

// The office servers keep their private folders in the temporary folder (TMPDIR, else /tmp). A
// container with a read-only root and no writable /tmp mounted cannot run any of them: that is
// how it was set up, not a fault of the machine or of a document. Empty when a folder can be
// made there; otherwise what is wrong, for the user.
QString temporaryFolderProblem();
