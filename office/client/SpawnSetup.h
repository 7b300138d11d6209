#pragma once

#include <spawn.h>

// How tessaly-office is spawned: standard input and output on /dev/null (standard error too
// unless TESSALY_OFFICE_DEBUG is set), its channel on a fixed descriptor, every signal at its
// default and unblocked, in a process group of its own so that killing the server also kills
// anything it started. Each posix_spawn set-up call answers with an errno value of its own;
// prepare() gives the first that refused, so that a child is never started without a step.
namespace office {

class SpawnSetup {
public:
    SpawnSetup();
    ~SpawnSetup();
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // 0 when every step took, else the errno value of the first that did not.
    int prepare(int channel, int childChannel);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

private:
    // The errno values of the two inits: what they had not made is not destroyed.
    int m_actionsMade;
    int m_attributesMade;
};

} // namespace office
