/*
 * Builds the file actions and attributes that posix_spawn applies in the child: the constructor
 * initialises both, prepare() fills them, and the destructor destroys what was initialised. The
 * object has to outlive the posix_spawn call, which reads both members.
 */
#include "office/client/SpawnSetup.h"

#include <QtGlobal>

#include <csignal>
#include <fcntl.h>

namespace office {

SpawnSetup::SpawnSetup()
    : m_actionsMade(posix_spawn_file_actions_init(&actions)),
      m_attributesMade(posix_spawnattr_init(&attributes)) {}

SpawnSetup::~SpawnSetup() {
    if (m_actionsMade == 0)
        posix_spawn_file_actions_destroy(&actions);
    if (m_attributesMade == 0)
        posix_spawnattr_destroy(&attributes);
}

int SpawnSetup::prepare(int channel, int childChannel) {
    int refused = m_actionsMade != 0 ? m_actionsMade : m_attributesMade;
    // Keeps the first refusal; the steps after it change nothing that is used.
    const auto then = [&refused](int step) {
        if (refused == 0)
            refused = step;
    };
    then(posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0));
    then(posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0));
    // LibreOffice talks a lot on standard error; show it only when asked to.
    if (!qEnvironmentVariableIsSet("TESSALY_OFFICE_DEBUG"))
        then(posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0));
    // File actions run in the order they were added, so a channel on a descriptor opened above
    // would be replaced before this step; ServerProcess passes one numbered 10 or higher.
    then(posix_spawn_file_actions_adddup2(&actions, channel, childChannel));
    sigset_t signalSet;
    sigemptyset(&signalSet);
    then(posix_spawnattr_setsigmask(&attributes, &signalSet));
    sigfillset(&signalSet);
    then(posix_spawnattr_setsigdefault(&attributes, &signalSet));
    // Group 0 makes the child lead a new group numbered by its own pid, which ServerProcess relies
    // on when it signals -m_pid.
    then(posix_spawnattr_setpgroup(&attributes, 0));
    // The values set above take effect only through these flags.
    then(posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                   POSIX_SPAWN_SETSIGDEF));
    return refused;
}

} // namespace office
