/*
 * Keeps one optional deadline per thread; scopes nest because each saves the value it found and
 * puts it back when destroyed.
 */
#include "engine/automation/CallDeadline.h"

namespace automation {

namespace {
thread_local std::optional<CallDeadline> t_deadline;
} // namespace

ScopedCallDeadline::ScopedCallDeadline(std::optional<CallDeadline> deadline)
    : m_before(t_deadline) {
    t_deadline = deadline;
}

ScopedCallDeadline::~ScopedCallDeadline() {
    t_deadline = m_before;
}

std::optional<CallDeadline> ThreadCallDeadline() {
    return t_deadline;
}

} // namespace automation
