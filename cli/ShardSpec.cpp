#include "ShardSpec.h"

#include <QRegularExpression>

namespace {

std::optional<int> number(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<ShardSpec> valid(std::optional<int> index, std::optional<int> count) {
    if (!index || !count || *count < 1 || *index < 1 || *index > *count)
        return std::nullopt;
    return ShardSpec{*index, *count};
}

} // namespace

std::optional<ShardSpec> ShardSpec::parse(const QString& text,
                                          const std::function<QString(const char*)>& environment,
                                          QString& error) {
    if (text != QLatin1String("auto")) {
        static const QRegularExpression form(QStringLiteral("^(\\d{1,9})/(\\d{1,9})$"));
        const QRegularExpressionMatch match = form.match(text);
        std::optional<ShardSpec> shard;
        if (match.hasMatch())
            shard = valid(number(match.captured(1)), number(match.captured(2)));
        if (!shard)
            error =
                QStringLiteral("--shard takes I/N with 1 <= I <= N, or auto, not '%1'.").arg(text);
        return shard;
    }
    if (const QString index = environment("JOB_COMPLETION_INDEX"); !index.isEmpty()) {
        const std::optional<int> zeroBased = number(index);
        if (auto shard = valid(zeroBased ? std::optional<int>(*zeroBased + 1) : std::nullopt,
                               number(environment("TESSALY_SHARDS"))))
            return shard;
        error = QStringLiteral("--shard auto: JOB_COMPLETION_INDEX is '%1', and TESSALY_SHARDS "
                               "must give the number of completions.")
                    .arg(index);
        return std::nullopt;
    }
    if (const QString task = environment("SLURM_ARRAY_TASK_ID"); !task.isEmpty()) {
        const std::optional<int> id = number(task);
        const std::optional<int> first = environment("SLURM_ARRAY_TASK_MIN").isEmpty()
                                             ? std::optional<int>(0)
                                             : number(environment("SLURM_ARRAY_TASK_MIN"));
        if (auto shard = valid(id && first ? std::optional<int>(*id - *first + 1) : std::nullopt,
                               number(environment("SLURM_ARRAY_TASK_COUNT"))))
            return shard;
        error = QStringLiteral("--shard auto: SLURM_ARRAY_TASK_ID %1 does not fit the array "
                               "(SLURM_ARRAY_TASK_MIN, SLURM_ARRAY_TASK_COUNT).")
                    .arg(task);
        return std::nullopt;
    }
    error = QStringLiteral("--shard auto needs JOB_COMPLETION_INDEX and TESSALY_SHARDS "
                           "(Kubernetes) or SLURM_ARRAY_TASK_ID and SLURM_ARRAY_TASK_COUNT "
                           "(Slurm).");
    return std::nullopt;
}
