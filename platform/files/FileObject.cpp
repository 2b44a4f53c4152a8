/*
 * Destroying a handle's object drops a tracked entry from the open-file table, under the table's
 * lock, and then closes the descriptor.
 */
#include "files/FileObject.h"

#include <unistd.h>

namespace platform::files {

FileObject::FileObject(int fd, DWORD access, FileIdentity identity, bool tracked)
    : fd_(fd), access_(access), identity_(identity), tracked_(tracked) {}

FileObject::~FileObject() {
    if (tracked_) {
        auto& table = OpenFileTable::Instance();
        std::lock_guard hold(table.Mutex());
        table.RemoveLocked(identity_, this);
    }
    ::close(fd_);
}

}  // namespace platform::files
