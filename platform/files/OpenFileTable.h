// Every file handle of the process opened with read or write access, for the sharing checks.
// Internal to the platform.
#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>

#include "platform/types.h"

namespace platform::files {

// A host file, whatever path or case reached it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;
};

class OpenFileTable {
public:
    static OpenFileTable& Instance();

    // Opens, deletes and moves hold this while they check and act, so checks are never stale.
    std::mutex& Mutex() { return mutex_; }

    // All below need Mutex() held.
    // True when a new handle with `access` and `share` may join the handles already open.
    bool MayOpenLocked(const FileIdentity& file, DWORD access, DWORD share) const;
    // True when every open handle shares delete (or none is open).
    bool MayDeleteLocked(const FileIdentity& file) const;
    void AddLocked(const FileIdentity& file, const void* owner, DWORD access, DWORD share);
    void RemoveLocked(const FileIdentity& file, const void* owner);

private:
    struct Opening {
        const void* owner;
        DWORD access;
        DWORD share;
    };
    std::mutex mutex_;
    std::multimap<FileIdentity, Opening> open_;
};

}  // namespace platform::files
