#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "files/DevicePath.h"
#include "files/FileInfo.h"
#include "files/HostError.h"
#include "files/OpenFileTable.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pf = platform::files;

namespace {

bool CheckPath(LPCWSTR path) {
    if (path == nullptr || *path == 0) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    if (!pf::IsValidDevicePath(path)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    return true;
}

// The host path for `to` of a move. When it resolves (without regard to case) to the source
// itself, the move is a change of case: keep the new spelling of the last component.
std::filesystem::path MoveTarget(std::u16string_view to, const struct stat& source) {
    std::filesystem::path host = files::ToHostPath(to);
    struct stat info {};
    if (lstat(host.c_str(), &info) == 0 && info.st_dev == source.st_dev && info.st_ino == source.st_ino) {
        std::u16string_view folder;
        std::u16string_view name;
        pf::SplitLastComponent(to, folder, name);
        if (!name.empty() && name != u"." && name != u"..") {
            return files::ToHostPath(folder) / text::Utf16ToUtf8(name);
        }
    }
    return host;
}

}  // namespace

BOOL DeleteFileW(LPCWSTR path) {
    if (!CheckPath(path)) {
        return FALSE;
    }
    try {
        const auto host = files::ToHostPath(path);
        auto& table = pf::OpenFileTable::Instance();
        std::lock_guard hold(table.Mutex());
        struct stat info {};
        if (lstat(host.c_str(), &info) != 0) {
            return pf::FailFromErrno(errno, host);
        }
        if (S_ISDIR(info.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (!table.MayDeleteLocked({info.st_dev, info.st_ino})) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        if (unlink(host.c_str()) != 0) {
            return pf::FailFromErrno(errno, host);
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    if (!CheckPath(from) || !CheckPath(to)) {
        return FALSE;
    }
    if (pf::IsRootPath(from) || pf::IsRootPath(to)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    try {
        const auto source = files::ToHostPath(from);
        auto& table = pf::OpenFileTable::Instance();
        std::lock_guard hold(table.Mutex());
        struct stat sourceInfo {};
        if (lstat(source.c_str(), &sourceInfo) != 0) {
            return pf::FailFromErrno(errno, source);
        }
        if (!table.MayDeleteLocked({sourceInfo.st_dev, sourceInfo.st_ino})) {
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        const auto target = MoveTarget(to, sourceInfo);
        struct stat targetInfo {};
        const bool targetThere = lstat(target.c_str(), &targetInfo) == 0;
        const bool sameFile =
            targetThere && targetInfo.st_dev == sourceInfo.st_dev && targetInfo.st_ino == sourceInfo.st_ino;
        if (targetThere && !sameFile) {
            if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            if (S_ISDIR(targetInfo.st_mode)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            if (!table.MayDeleteLocked({targetInfo.st_dev, targetInfo.st_ino})) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return FALSE;
            }
        }
        // rename replaces atomically: readers see the old file or the new one, never neither.
        // Without replacing, RENAME_NOREPLACE closes the gap between the check and the rename.
        int result = 0;
        if (flags & MOVEFILE_REPLACE_EXISTING) {
            result = rename(source.c_str(), target.c_str());
        } else {
            result = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
            if (result != 0 && (errno == EINVAL || errno == ENOSYS) && !targetThere) {
                result = rename(source.c_str(), target.c_str());
            }
        }
        if (result != 0) {
            const int error = errno;
            if (error == EEXIST) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            return pf::FailFromErrno(error, error == ENOENT ? target : source);
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

BOOL CreateDirectoryW(LPCWSTR path, void*) {
    if (!CheckPath(path)) {
        return FALSE;
    }
    if (pf::IsRootPath(path)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    try {
        const auto host = files::ToHostPath(path);
        if (mkdir(host.c_str(), 0777) != 0) {
            const int error = errno;
            if (error == EEXIST) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            return pf::FailFromErrno(error == ENOENT ? ENOTDIR : error, host);
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

DWORD GetFileAttributesW(LPCWSTR path) {
    if (!CheckPath(path)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    try {
        const auto host = files::ToHostPath(path);
        struct stat info {};
        if (stat(host.c_str(), &info) != 0) {
            pf::FailFromErrno(errno, host);
            return INVALID_FILE_ATTRIBUTES;
        }
        // The root's own name is the host's, never hidden on the device.
        return pf::AttributesOf(info, pf::IsRootPath(path) ? std::string() : host.filename().native());
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_FILE_ATTRIBUTES;
    }
}

namespace files {

bool IsReadableFile(std::u16string_view devicePath) {
    // What CreateFileW would refuse: no name, a bad name, no read access, not a regular file.
    if (devicePath.empty() || !pf::IsValidDevicePath(devicePath)) return false;
    try {
        struct stat info {};
        const pf::HostFile host = pf::ResolveHostFile(devicePath, false, &info);
        if (!host.leafKnown && fstatat(host.folderFd, host.name.c_str(), &info, 0) != 0) return false;
        if (!S_ISREG(info.st_mode)) return false;
        // The owner's read bit decides for the owner (an access list never overrides it), which
        // saves a system call for each of one's own songs; anyone else asks the kernel.
        static const uid_t self = getuid();  // the player never changes its user
        const bool ownerMayRead = info.st_uid == self && (info.st_mode & S_IRUSR) != 0;
        if (!ownerMayRead && faccessat(host.folderFd, host.name.c_str(), R_OK, 0) != 0) return false;
        // A handle of this process that shares no reading would make the open fail too.
        auto& table = pf::OpenFileTable::Instance();
        const std::lock_guard lock(table.Mutex());
        return table.MayOpenLocked(pf::FileIdentity{info.st_dev, info.st_ino}, GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace files
