#include "cli/ShardSpec.h"

#include <QRegularExpression>

namespace {

// Numbers are read wide, so that arithmetic on a scheduler's values cannot overflow; what does
// not fit a shard is refused.
constexpr qint64 kMostShards = 1000000000;

// Empty, non-numeric and out-of-range text all give no value. Negative numbers pass, and it is
// left to valid to refuse them as an index or count.
std::optional<qint64> number(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok && value >= -kMostShards && value <= kMostShards ? std::optional<qint64>(value)
                                                               : std::nullopt;
}

// Takes optionals so that callers can pass on what number returned without checking it. The upper
// limit on the count also keeps both casts to int lossless.
std::optional<ShardSpec> valid(std::optional<qint64> index, std::optional<qint64> count) {
    if (!index || !count || *count < 1 || *count > kMostShards || *index < 1 || *index > *count)
        return std::nullopt;
    return ShardSpec{static_cast<int>(*index), static_cast<int>(*count)};
}

// The shard of a Slurm array task. With TESSALY_SHARDS set, the task ID is the shard's number
// itself, so that one shard can be run again alone (sbatch --array=3); otherwise the tasks of
// the array are the shards in order: (ID - MIN) / STEP + 1 of COUNT.
std::optional<ShardSpec> slurmShard(const std::function<QString(const char*)>& environment) {
    const std::optional<qint64> id = number(environment("SLURM_ARRAY_TASK_ID"));
    if (const QString shards = environment("TESSALY_SHARDS"); !shards.isEmpty())
        return valid(id, number(shards));
    // The fallback is for an unset variable only; one that is set but unreadable gives no value,
    // and the shard is refused.
    const auto orDefault = [&](const char* name, qint64 fallback) {
        const QString value = environment(name);
        return value.isEmpty() ? std::optional<qint64>(fallback) : number(value);
    };
    const std::optional<qint64> first = orDefault("SLURM_ARRAY_TASK_MIN", 0);
    const std::optional<qint64> step = orDefault("SLURM_ARRAY_TASK_STEP", 1);
    // The step is checked before it divides, which rules out a division by zero. An ID between two
    // steps is refused: with MIN 1 and STEP 2, ID 6 leaves a remainder of 1.
    if (!id || !first || !step || *step < 1 || (*id - *first) % *step != 0)
        return std::nullopt;
    // With MIN 1, STEP 2 and COUNT 4, the IDs 1, 3, 5, 7 are shards 1 to 4: ID 5 gives (5 - 1) / 2
    // + 1 = 3. An ID below MIN comes out below 1, which valid refuses.
    return valid((*id - *first) / *step + 1, number(environment("SLURM_ARRAY_TASK_COUNT")));
}

tl::unexpected<FailureReason> unusable(FailureCause cause, const QString& given = {}) {
    return Failed(FailureReason::about(FailureKind::UnusableShard, given, cause));
}

} // namespace

Result<ShardSpec> ShardSpec::parse(const QString& text,
                                   const std::function<QString(const char*)>& environment) {
    if (text != QLatin1String("auto")) {
        static const QRegularExpression form(QStringLiteral("^(\\d{1,9})/(\\d{1,9})$"));
        const QRegularExpressionMatch match = form.match(text);
        std::optional<ShardSpec> shard;
        if (match.hasMatch())
            shard = valid(number(match.captured(1)), number(match.captured(2)));
        if (!shard)
            return unusable(FailureCause::ShardNotIndexOfCount, text);
        return *shard;
    }
    if (const QString index = environment("JOB_COMPLETION_INDEX"); !index.isEmpty()) {
        const std::optional<qint64> zeroBased = number(index);
        if (auto shard = valid(zeroBased ? std::optional<qint64>(*zeroBased + 1) : std::nullopt,
                               number(environment("TESSALY_SHARDS"))))
            return *shard;
        return unusable(FailureCause::ShardJobIndexUnusable, index);
    }
    if (const QString task = environment("SLURM_ARRAY_TASK_ID"); !task.isEmpty()) {
        if (auto shard = slurmShard(environment))
            return *shard;
        return unusable(FailureCause::ShardSlurmTaskUnusable, task);
    }
    return unusable(FailureCause::ShardNoScheduler);
}
