/*
 * Holds a process-wide multimap from host file identity to each open handle's owner, access and
 * share flags, and answers sharing checks against it. Callers hold Mutex() across a check and the
 * add or remove that follows, so the check is not stale.
 */
#include "files/OpenFileTable.h"

#include "core/NoDestructor.h"
#include "platform/files.h"

namespace platform::files {

OpenFileTable& OpenFileTable::Instance() {
    static platform::NoDestructor<OpenFileTable> table;
    return table.get();
}

bool OpenFileTable::MayOpenLocked(const FileIdentity& file, DWORD access, DWORD share) const {
    const auto [first, last] = open_.equal_range(file);
    for (auto it = first; it != last; ++it) {
        const Opening& other = it->second;
        // Each side must share what the other side uses.
        if (((access & GENERIC_READ) && !(other.share & FILE_SHARE_READ)) ||
            ((access & GENERIC_WRITE) && !(other.share & FILE_SHARE_WRITE)) ||
            ((other.access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
            ((other.access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE))) {
            // A new reader that shares only read fails against an existing writer, because the
            // writer uses write and the newcomer does not share it.
            return false;
        }
    }
    return true;
}

bool OpenFileTable::MayDeleteLocked(const FileIdentity& file) const {
    const auto [first, last] = open_.equal_range(file);
    for (auto it = first; it != last; ++it) {
        if (!(it->second.share & FILE_SHARE_DELETE)) {
            return false;
        }
    }
    return true;
}

void OpenFileTable::AddLocked(const FileIdentity& file, const void* owner, DWORD access, DWORD share) {
    open_.emplace(file, Opening{owner, access, share});
}

void OpenFileTable::RemoveLocked(const FileIdentity& file, const void* owner) {
    const auto [first, last] = open_.equal_range(file);
    for (auto it = first; it != last; ++it) {
        // Only the first entry with this owner is erased; an unknown owner leaves the table
        // unchanged.
        if (it->second.owner == owner) {
            open_.erase(it);
            return;
        }
    }
}

}  // namespace platform::files
