// One home screen per player folder: an exclusive lock on a file in the folder, held until the
// lock object goes (in practice, the process's end; the system drops it when the process dies,
// so a crash leaves nothing stale behind).
#pragma once

#include <filesystem>
#include <string>

namespace host {

class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock of `folder` (which must exist). On failure returns false with the reason
    // in `error`: another process holds it (and which, when it said), or the file cannot be
    // made.
    bool Acquire(const std::filesystem::path& folder, std::string& error);
    bool Held() const { return fd_ >= 0; }
    // The process that holds the lock of `folder`, as it wrote itself down; 0 when unknown.
    static long Holder(const std::filesystem::path& folder);

    static constexpr const char* kFileName = ".tovrel-today.lock";

private:
    int fd_ = -1;
};

}  // namespace host
