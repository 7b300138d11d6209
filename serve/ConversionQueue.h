#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// How many uploads convert at once (one office server each) and how many may wait for one:
// an upload beyond that is turned away at once instead of waiting without bound.
class ConversionQueue {
public:
    ConversionQueue(int running, int waiting) : m_slots(running), m_mostWaiting(waiting) {}

    enum class Admission { Running, Full, Cancelled };

    // Waits for a free slot; Full at once when all slots are taken and the waiting room too,
    // Cancelled when `cancelled` becomes true while waiting (cancelledChanged() wakes it).
    Admission enter(const std::atomic<bool>& cancelled);
    // Gives the slot of an admission that returned Running back.
    void leave();
    void cancelledChanged();

    int waiting() const;
    int running() const;
    bool full() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    const int m_slots;
    const int m_mostWaiting;
    int m_running = 0;
    int m_waiting = 0;
};
