#pragma once

#include <QString>

class CWordSession;

// The name of a document's picture folder: its file name up to the first ".doc", found without
// regard to letter case (REPORT.DOCX gives "REPORT"). Empty when there is no ".doc", and also
// for "." and "..", which would lead out of the output folder: such pictures go straight into
// the output folder.
QString documentBaseName(const QString& documentPath);

// Converts one document of a batch into outputDir/<base name>/<page>.<format>, creating the
// document's folder (one level) when it is missing. True when every page was written; whatever
// goes wrong, including an exception, ends this document only.
bool convertBatchDocument(CWordSession& session, const QString& documentPath,
                          const QString& outputDir, const QString& imageFormat,
                          std::int32_t imageSize);
