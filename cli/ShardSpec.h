#pragma once

#include "common/Result.h"

#include <QString>

#include <functional>
#include <optional>

// Which part of a big batch this run converts: shard `index` of `count`, counted from 1. The
// documents are split by their place in the sorted list, so that every run of the same list
// agrees, and the shards together cover each document exactly once.
struct ShardSpec {
    int index = 1;
    int count = 1;

    bool takes(qsizetype position) const { return position % count == index - 1; }

    // "I/N", or "auto": I and N from the cluster scheduler's environment, a Kubernetes Indexed
    // Job (JOB_COMPLETION_INDEX, from 0, with TESSALY_SHARDS) or a Slurm job array: task
    // SLURM_ARRAY_TASK_ID is shard (ID - SLURM_ARRAY_TASK_MIN) / SLURM_ARRAY_TASK_STEP + 1 of
    // SLURM_ARRAY_TASK_COUNT, or, with TESSALY_SHARDS set, shard ID of TESSALY_SHARDS. When
    // neither gives a valid shard, UnusableShard says why, naming what was given.
    static Result<ShardSpec> parse(const QString& text,
                                   const std::function<QString(const char*)>& environment);
};
