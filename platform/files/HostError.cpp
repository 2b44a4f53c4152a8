/*
 * Translates a host errno into the device's error code, and FailFromErrno sets that code as the
 * last error and returns FALSE. Only ENOENT looks at the file system, to tell a missing file from
 * a missing folder.
 */
#include "files/HostError.h"

#include <sys/stat.h>

#include <cerrno>

namespace platform::files {

DWORD ErrorFromErrno(int error, const std::filesystem::path& hostPath) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT: {
            struct stat info {};
            const auto parent = hostPath.parent_path();
            // ENOENT on a/b/x.mp3 gives ERROR_FILE_NOT_FOUND when a/b is a folder, else
            // ERROR_PATH_NOT_FOUND; the empty parent of a bare name also gives the latter.
            const bool folderThere =
                !parent.empty() && stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            return folderThere ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        }
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EBUSY:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
        case ELOOP:
            return ERROR_INVALID_NAME;
        case ENOMEM:
        case EMFILE:
        case ENFILE:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        // Any errno not listed reads as access denied.
        default:
            return ERROR_ACCESS_DENIED;
    }
}

BOOL FailFromErrno(int error, const std::filesystem::path& hostPath) {
    SetLastError(ErrorFromErrno(error, hostPath));
    return FALSE;
}

}  // namespace platform::files
