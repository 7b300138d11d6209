#pragma once

#include "DocumentFolder.h"
#include "DocumentOutcome.h"

#include <QString>

#include <cstdint>

class CWordSession;

// Converts one document of a batch into outputDir/<folder>/<page>.<format>, where `folder` is
// the document's folder as planDocumentFolders gives it: the folder is made ready, the
// document converted, and stale or empty leftovers cleaned up. Whatever goes wrong, including
// an exception, ends this document only; the outcome says why.
DocumentOutcome convertBatchDocument(CWordSession& session, const QString& documentPath,
                                     const QString& outputDir, const QString& folder,
                                     const QString& imageFormat, std::int32_t imageSize);
