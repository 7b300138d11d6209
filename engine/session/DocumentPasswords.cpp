/*
 * Keeps an ordered list of distinct passwords behind a mutex; readers get a copy, so another
 * thread may add meanwhile.
 */
#include "engine/session/DocumentPasswords.h"

DocumentPasswords::DocumentPasswords(QStringList given) : m_passwords(std::move(given)) {
    m_passwords.removeDuplicates();
}

QStringList DocumentPasswords::all() const {
    std::lock_guard lock(m_mutex);
    return m_passwords;
}

void DocumentPasswords::add(const QString& password) {
    std::lock_guard lock(m_mutex);
    if (!m_passwords.contains(password))
        m_passwords << password;
}
