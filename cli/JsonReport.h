#pragma once

#include "DocumentOutcome.h"

#include <QString>

#include <cstdio>
#include <memory>
#include <mutex>

// --report: one JSON line per document, written and flushed when the document ends, so that a
// killed run still leaves an account of every document it finished. The reports of several
// shards are combined by concatenating them.
class JsonReport {
public:
    // "-" writes to standard output. Null, with `error` set, when the file cannot be opened.
    static std::unique_ptr<JsonReport> open(const QString& target, QString& error);
    ~JsonReport();

    enum class Status { Converted, Failed, Skipped };
    // `pictures`: how many pictures the document got (with --pages, fewer than its pages).
    // Returns why the line could not be written (a closed pipe, a full disk), or no reason.
    FailureReason add(const QString& source, const QString& outputFolder, Status status,
                      std::int32_t pages, int pictures, double seconds,
                      const FailureReason& reason);

private:
    JsonReport(std::FILE* stream, bool owned, QString name)
        : m_stream(stream), m_owned(owned), m_name(std::move(name)) {}

    std::mutex m_mutex;
    std::FILE* m_stream;
    bool m_owned;
    QString m_name; // as messages show it
};
