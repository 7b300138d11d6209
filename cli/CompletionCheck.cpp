/*
 * Compares, for each listed document in the requested shard, the completion record in its folder
 * with the record that the present options would give. The first thing found wanting becomes a
 * sentence of explanation, and an empty sentence stands for a complete document. Incomplete
 * documents are told as they are met, while two running counts build up to decide the closing line
 * and the exit status.
 */
#include "cli/CompletionCheck.h"

#include "cli/ExitStatus.h"
#include "common/LocalPath.h"
#include "engine/output/CompletionRecord.h"
#include "engine/output/DocumentFolder.h"

#include <cstdio>

namespace {

// Why `document` has no complete pictures, or empty when it has them.
QString whatIsMissing(const ConvertOptions& options, const QString& document,
                      const QString& subfolder) {
    // There are three outcomes: a search that failed, one that succeeded with a null pointer
    // because the document has no folder, and an open folder. The null test must come before
    // `folder` is dereferenced.
    const Result<std::shared_ptr<OpenFolder>> found =
        findDocumentFolder(options.outputDir, subfolder, document);
    if (!found)
        return found.error().english();
    if (!*found)
        return QStringLiteral("no folder of its own");
    const std::shared_ptr<OpenFolder>& folder = *found;
    const Result<std::optional<CompletionRecord>> read =
        readCompletionRecord(*folder, options.imageFormat, options.layout.fileStem());
    if (!read)
        return read.error().english();
    if (!*read)
        return QStringLiteral("no record of a complete conversion in %1")
            .arg(printablePath(folder->path));
    const CompletionRecord& earlier = **read;
    CompletionRecord wanted = CompletionRecord::describe(
        document, options.imageFormat, options.imageSize, options.quality,
        options.pages ? options.pages->text() : QString());
    // describe() is not given these four settings, so they are filled in here; one left out would
    // be compared at its default value.
    wanted.scale = options.scale.text();
    wanted.layout = options.layout.text();
    wanted.encoding = encodingText(options.encoding);
    wanted.markup = options.markup == Markup::None ? QString() : markupName(options.markup);
    if (earlier.sameConversion(wanted))
        return {};
    // Reached once the records are known to differ, just to pick the reason: a changed source is
    // told first, even when the settings differ too.
    if (earlier.sourceBytes != wanted.sourceBytes ||
        earlier.sourceModified != wanted.sourceModified)
        return QStringLiteral("changed since its pictures in %1 were made")
            .arg(printablePath(folder->path));
    return QStringLiteral("the pictures in %1 were made with other settings (size, quality, pages, "
                          "layout, colours or markup)")
        .arg(printablePath(folder->path));
}

} // namespace

int runCompletionCheck(const ConvertOptions& options, int stoppedFd) {
    const Result<DocumentList> gathered = gatherDocuments(options.sources, stoppedFd);
    if (!gathered) {
        // A stop request is no fault of the list, so it ends with status 1 and no message, where
        // an unreadable list gives 2.
        if (gathered.error().kind == FailureKind::Stopped)
            return kExitSomeFailed;
        std::fprintf(stderr, "tessaly-convert: %s\n", qPrintable(gathered.error().english()));
        return kExitUsage;
    }
    const DocumentList& list = *gathered;
    const char end = options.sources.nullSeparated ? '\0' : '\n';
    qsizetype checked = 0;
    qsizetype missing = 0;
    const auto tellMissing = [&](const QString& document, const QString& why) {
        ++missing;
        const QByteArray path = encodeLocalPath(document);
        std::fwrite(path.constData(), 1, static_cast<std::size_t>(path.size()), stdout);
        std::fputc(end, stdout);
        if (options.verbosity != Verbosity::Quiet)
            std::fprintf(stderr, "%s: %s\n", qPrintable(printablePath(document)), qPrintable(why));
    };
    for (qsizetype position = 0; position < list.paths.size(); ++position) {
        // The shard is chosen by place in the full list, so shards given the same list agree on
        // the numbering. `checked` counts this shard's documents, not the whole list.
        if (options.shard && !options.shard->takes(position))
            continue;
        ++checked;
        if (const QString why =
                whatIsMissing(options, list.paths[position], list.subfolders[position]);
            !why.isEmpty())
            tellMissing(list.paths[position], why);
    }
    // These entries have no place in the numbered list, so the shard is not asked: each shard
    // reports them, and one is enough for status 1.
    for (const DocumentList::Unsearched& entry : list.unsearched) {
        ++checked;
        tellMissing(entry.path, entry.reason.english());
    }
    // Output is buffered, so a full disk may show only at this flush; unchecked, a cut-off list
    // could pass for a whole one.
    if (std::fflush(stdout) != 0) {
        std::perror("tessaly-convert: standard output");
        return kExitSomeFailed;
    }
    if (missing == 0) {
        if (options.verbosity != Verbosity::Quiet)
            std::fprintf(stderr,
                         "tessaly-convert: all %lld documents have complete pictures in "
                         "%s.\n",
                         static_cast<long long>(checked),
                         qPrintable(printablePath(options.outputDir)));
        return kExitConverted;
    }
    std::fprintf(stderr,
                 "tessaly-convert: %lld of %lld documents have no complete pictures in "
                 "%s.\n",
                 static_cast<long long>(missing), static_cast<long long>(checked),
                 qPrintable(printablePath(options.outputDir)));
    return kExitSomeFailed;
}
