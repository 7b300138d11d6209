/*
 * Hands out a fixed number of running slots under one mutex, with a single condition variable that
 * wakes waiters both when a slot is freed and when a cancellation is announced.
 */
#include "serve/ConversionQueue.h"

ConversionQueue::Admission ConversionQueue::enter(const std::atomic<bool>& cancelled) {
    std::unique_lock lock(m_mutex);
    // With 2 slots taken and 3 of 3 places waiting, the sixth caller gets Full without sleeping.
    if (m_running >= m_slots && m_waiting >= m_mostWaiting)
        return Admission::Full;
    ++m_waiting;
    m_changed.wait(lock, [&] { return m_running < m_slots || cancelled; });
    --m_waiting;
    // Checked before the slot is taken, so a cancelled caller never owes a leave().
    if (cancelled) {
        m_changed.notify_all();
        return Admission::Cancelled;
    }
    ++m_running;
    return Admission::Running;
}

void ConversionQueue::leave() {
    {
        std::lock_guard lock(m_mutex);
        --m_running;
    }
    m_changed.notify_all();
}

void ConversionQueue::cancelledChanged() {
    // Taken so that a waiter between its check and its sleep does not miss the change.
    { std::lock_guard lock(m_mutex); }
    m_changed.notify_all();
}

int ConversionQueue::waiting() const {
    std::lock_guard lock(m_mutex);
    return m_waiting;
}

int ConversionQueue::running() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool ConversionQueue::full() const {
    std::lock_guard lock(m_mutex);
    return m_running >= m_slots && m_waiting >= m_mostWaiting;
}
