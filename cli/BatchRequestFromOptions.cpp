/*
 * Copies the parsed options into a new BatchRequest and adds the program versions, so that callers
 * start from the same settings.
 */
#include "cli/BatchRequestFromOptions.h"

#include "office/client/ProgramVersions.h"

BatchRequest batchRequestFor(const ConvertOptions& options) {
    BatchRequest request;
    request.outputDir = options.outputDir;
    request.imageFormat = options.imageFormat;
    request.imageSize = options.imageSize;
    request.scale = options.scale;
    request.layout = options.layout;
    request.encoding = options.encoding;
    request.quality = options.quality;
    if (options.pages) {
        // The filter keeps its own copy of the page set, so the request stays valid after the
        // options are gone. Without a page choice, filter and text keep their defaults.
        request.pageFilter = [pages = *options.pages](std::int32_t page) {
            return pages.contains(page);
        };
        request.pagesAsked = options.pages->text();
    }
    request.skipCompleted = options.skipExisting;
    request.tessalyVersion = ProgramVersions::current().tessaly;
    request.libreOfficeVersion = ProgramVersions::current().libreOffice;
    request.documentTimeoutSeconds = options.timeoutSeconds;
    request.passwords = options.passwords;
    request.markup = options.markup;
    return request;
}
