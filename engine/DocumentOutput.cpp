#include "DocumentOutput.h"

#include "WordSession.h"

DocumentOutcome convertBatchDocument(CWordSession& session, const QString& documentPath,
                                     const QString& outputDir, const QString& folder,
                                     const QString& imageFormat, std::int32_t imageSize) {
    try {
        const DocumentFolder prepared = prepareDocumentFolder(outputDir, folder);
        // A folder that cannot take pictures still lets the document run: every page then
        // tells the user that it could not be saved, and the folder's reason is the first.
        DocumentOutcome outcome =
            session.ConvertDocument(documentPath, prepared.path + QLatin1Char('/'),
                                    QLatin1Char('.') + imageFormat, imageSize);
        if (prepared.failure.isFailure()) {
            outcome.converted = false;
            outcome.reason = prepared.failure;
        }
        finishDocumentFolder(prepared, outcome, imageFormat);
        return outcome;
    } catch (...) {
        DocumentOutcome outcome;
        outcome.fail(FailureReason::of(FailureKind::Other));
        return outcome;
    }
}
