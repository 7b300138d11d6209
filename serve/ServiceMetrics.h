#pragma once

#include "common/FailureReason.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <mutex>

// What the service has done since it started, for Prometheus (text exposition format 0.0.4).
class ServiceMetrics {
public:
    void converted(int pages, double seconds);
    // `kind`: the error's name as the answer gives it ("damaged", "timed-out", …).
    void failed(const QString& kind, double seconds);
    // Turned away before converting: "too-large", "queue-full", "unauthorized", …
    void rejected(const QString& kind);

    // The exposition, with the gauges read now.
    QByteArray text(int queueLength, int running, int officeServers) const;

private:
    static constexpr std::array<double, 10> kBuckets{0.25, 0.5, 1, 2, 4, 8, 15, 30, 60, 120};
    void observe(double seconds);

    mutable std::mutex m_mutex;
    qint64 m_converted = 0;
    qint64 m_pages = 0;
    QMap<QString, qint64> m_failures;
    QMap<QString, qint64> m_rejections;
    std::array<qint64, kBuckets.size()> m_bucketCounts{};
    qint64 m_observations = 0;
    double m_secondsSum = 0;
};
