#pragma once

#include "engine/output/OutputFolderCalls.h"

#include <QString>

#include <atomic>

// Makes one of the output folder's calls fail for one path, as a disk or a file system would,
// for as long as it lives; every other call, and that call for every other path, goes through
// to the system. Paths are relative to `root` ("." for the root itself).
class FailingFolderCalls {
public:
    enum class Call { Open, Lock, List, Read, Remove, Status };

    FailingFolderCalls(QString root, Call call, QString path, int error);
    ~FailingFolderCalls();
    FailingFolderCalls(const FailingFolderCalls&) = delete;
    FailingFolderCalls& operator=(const FailingFolderCalls&) = delete;

    // How many times the call has failed.
    int failures() const { return m_failures; }

private:
    bool fails(Call call, int at, const char* name);

    QString m_root;
    Call m_call;
    QString m_path;
    int m_error;
    std::atomic<int> m_failures{0};
    OutputFolderCalls m_saved;
};
