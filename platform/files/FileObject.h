// The object behind a file handle. Internal to the platform.
#pragma once

#include <cstdint>
#include <mutex>

#include "core/KernelObject.h"
#include "files/OpenFileTable.h"

namespace platform::files {

class FileObject : public PlatformObject {
public:
    // Takes ownership of fd. A tracked object is in the open-file table (added by the opener)
    // and leaves it when destroyed.
    FileObject(int fd, DWORD access, FileIdentity identity, bool tracked);
    ~FileObject() override;

    int Fd() const { return fd_; }
    DWORD Access() const { return access_; }

    // Guards the position and serialises reads, writes and seeks on this handle.
    std::mutex& Mutex() { return mutex_; }
    std::uint64_t& PositionLocked() { return position_; }

private:
    const int fd_;
    const DWORD access_;
    const FileIdentity identity_;
    const bool tracked_;
    std::mutex mutex_;
    std::uint64_t position_ = 0;  // guarded by mutex_
};

}  // namespace platform::files
