/*
 * Counts conversions and rejected requests and writes them out as Prometheus text. The public
 * methods hold the mutex throughout, so threads may call them at once and text() sees counters
 * that agree with each other. converted() and failed() also feed the histogram of durations
 * through observe(); rejected() does not, as nothing was converted. The gauges are not kept here
 * but passed to text().
 */
#include "serve/ServiceMetrics.h"

// Call with m_mutex held: locking it again here would deadlock. The buckets are cumulative, as
// Prometheus expects: 3 seconds adds one to the buckets from 4 to 120 and none to those up to 2. A
// time above 120 shows only in m_observations.
void ServiceMetrics::observe(double seconds) {
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i])
            ++m_bucketCounts[i];
    ++m_observations;
    m_secondsSum += seconds;
}

void ServiceMetrics::converted(int pages, double seconds) {
    std::lock_guard lock(m_mutex);
    ++m_converted;
    m_pages += pages;
    observe(seconds);
}

void ServiceMetrics::failed(const QString& kind, double seconds) {
    std::lock_guard lock(m_mutex);
    ++m_failures[kind];
    observe(seconds);
}

void ServiceMetrics::rejected(const QString& kind) {
    std::lock_guard lock(m_mutex);
    ++m_rejections[kind];
}

QByteArray ServiceMetrics::text(int queueLength, int running, int officeServers) const {
    std::lock_guard lock(m_mutex);
    QByteArray out;
    const auto metric = [&](const char* name, const char* type, const char* help) {
        out += QByteArray("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n';
    };
    metric("tessaly_documents_total", "counter", "Uploaded documents, by how they ended.");
    qint64 failures = 0;
    // Summed from the kinds instead of counted apart, so the total always matches the failures
    // listed by kind below.
    for (qint64 count : m_failures)
        failures += count;
    out += "tessaly_documents_total{outcome=\"converted\"} " + QByteArray::number(m_converted) +
           "\ntessaly_documents_total{outcome=\"failed\"} " + QByteArray::number(failures) + '\n';
    metric("tessaly_pages_total", "counter", "Pictures of pages written.");
    out += "tessaly_pages_total " + QByteArray::number(m_pages) + '\n';
    metric("tessaly_failures_total", "counter", "Documents that failed, by the error's kind.");
    // A kind appears once it has occurred. It is written as it is, so it must hold no quote,
    // backslash or line break.
    for (auto it = m_failures.cbegin(); it != m_failures.cend(); ++it)
        out += "tessaly_failures_total{kind=\"" + it.key().toUtf8() + "\"} " +
               QByteArray::number(it.value()) + '\n';
    metric("tessaly_rejected_total", "counter", "Requests turned away before converting.");
    for (auto it = m_rejections.cbegin(); it != m_rejections.cend(); ++it)
        out += "tessaly_rejected_total{kind=\"" + it.key().toUtf8() + "\"} " +
               QByteArray::number(it.value()) + '\n';
    metric("tessaly_queue_length", "gauge", "Uploads waiting for an office server.");
    out += "tessaly_queue_length " + QByteArray::number(queueLength) + '\n';
    metric("tessaly_conversions_running", "gauge", "Uploads converting now.");
    out += "tessaly_conversions_running " + QByteArray::number(running) + '\n';
    metric("tessaly_office_servers_running", "gauge", "Office server processes running.");
    out += "tessaly_office_servers_running " + QByteArray::number(officeServers) + '\n';
    metric("tessaly_conversion_seconds", "histogram",
           "Time from a slot being free to the last picture, per document.");
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        out += "tessaly_conversion_seconds_bucket{le=\"" + QByteArray::number(kBuckets[i]) +
               "\"} " + QByteArray::number(m_bucketCounts[i]) + '\n';
    // The +Inf bucket takes in all observations, so it equals the count.
    out += "tessaly_conversion_seconds_bucket{le=\"+Inf\"} " + QByteArray::number(m_observations) +
           "\ntessaly_conversion_seconds_sum " + QByteArray::number(m_secondsSum, 'f', 3) +
           "\ntessaly_conversion_seconds_count " + QByteArray::number(m_observations) + '\n';
    return out;
}
