#pragma once

#include "common/Result.h"
#include "engine/batch/DocumentOutcome.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <mutex>

// --report: one JSON line per document, written and flushed when the document ends, so that a
// killed run still leaves an account of every document it finished. The reports of several
// shards are combined by concatenating them.
class JsonReport {
public:
    // "-" writes to standard output, whatever that is. A named report must be a regular file
    // (or not exist yet): a named pipe would hold the batch until someone reads it.
    static Result<std::unique_ptr<JsonReport>> open(const QString& target);
    ~JsonReport();

    enum class Status { Converted, Failed, Skipped };
    // `pictures`: how many pictures the document got (with --pages, fewer than its pages);
    // `openedWithPassword`: it wanted a password and one given opened it (which one is never
    // said). Fails when the line could not be written whole.
    Result<> add(const QString& source, const QString& outputFolder, Status status,
                 std::int32_t pages, int pictures, double seconds, const FailureReason& reason,
                 const QStringList& files = {}, bool openedWithPassword = false);
    // Something said of the whole run, such as weaker protection: every line from then on
    // carries it in "notices", so that each line still stands alone.
    void addNotice(const QString& text);
    // Writes out what is left and closes the report; fails when that could not be done.
    Result<> close();

private:
    JsonReport(std::FILE* stream, bool owned, QString name)
        : m_stream(stream), m_owned(owned), m_name(std::move(name)) {}
    Result<> writeLine(const QByteArray& bytes);

    std::mutex m_mutex;
    std::FILE* m_stream;
    bool m_owned;
    const QString m_name; // as the user named it
    QStringList m_notices;
};
