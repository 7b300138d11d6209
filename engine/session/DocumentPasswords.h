#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

// The passwords a batch tries, in turn, on each document that wants one: those given when it
// began and those the user gave for all documents on the way. They live in memory only: nothing
// writes, logs or shows them.
class DocumentPasswords {
public:
    explicit DocumentPasswords(QStringList given = {});

    QStringList all() const;
    // Tried on every later document, after those there already are.
    void add(const QString& password);

private:
    mutable std::mutex m_mutex;
    QStringList m_passwords;
};
