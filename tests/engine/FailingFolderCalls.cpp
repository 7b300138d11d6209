/*
 * Replaces the functions in the table that outputFolderCalls() returns with wrappers that ask
 * fails() first and otherwise forward to the saved function. The constructor installs them and the
 * destructor puts the saved table back, so nested instances must end in reverse order of creation.
 */
#include "tests/engine/FailingFolderCalls.h"

#include "tests/engine/DescriptorPath.h"

#include <QFileInfo>

#include <cerrno>

// The links under /proc hold resolved paths, so the root must be canonical to compare with them.
// canonicalFilePath() is empty for a missing folder, so the root has to exist already.
FailingFolderCalls::FailingFolderCalls(QString root, Call call, QString path, int error)
    : m_root(QFileInfo(root).canonicalFilePath()), m_call(call), m_path(std::move(path)),
      m_error(error) {
    m_saved = outputFolderCalls();
    OutputFolderCalls& calls = outputFolderCalls();
    calls.open = [this, open = m_saved.open](int at, const char* name, int flags) {
        return fails(Call::Open, at, name) ? -1 : open(at, name, flags);
    };
    calls.lock = [this, lock = m_saved.lock](int descriptor, int operation) {
        return fails(Call::Lock, descriptor, nullptr) ? -1 : lock(descriptor, operation);
    };
    calls.list = [this, list = m_saved.list](DIR* listing) -> dirent* {
        // A null entry also means the end of a listing; only errno tells the two apart.
        return fails(Call::List, ::dirfd(listing), nullptr) ? nullptr : list(listing);
    };
    calls.read = [this, read = m_saved.read](int descriptor, void* data, size_t size) -> ssize_t {
        return fails(Call::Read, descriptor, nullptr) ? -1 : read(descriptor, data, size);
    };
    calls.remove = [this, remove = m_saved.remove](int at, const char* name, int flags) {
        return fails(Call::Remove, at, name) ? -1 : remove(at, name, flags);
    };
    calls.status = [this, status = m_saved.status](int at, const char* name, struct stat* found) {
        return fails(Call::Status, at, name) ? -1 : status(at, name, found);
    };
}

FailingFolderCalls::~FailingFolderCalls() {
    outputFolderCalls() = m_saved;
}

bool FailingFolderCalls::fails(Call call, int at, const char* name) {
    if (call != m_call || pathBelowDescriptor(at, name, m_root) != m_path)
        return false;
    ++m_failures;
    // Set last, so that nothing done while working out the path can overwrite it.
    errno = m_error;
    return true;
}
