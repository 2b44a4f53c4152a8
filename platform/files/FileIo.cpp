/*
 * Implements the device's file calls on host descriptors. CreateFileW resolves the device path and
 * opens the host file. Under the open-file table's mutex it checks sharing and records the open,
 * then hands the object to the handle table. The other calls find the FileObject through its
 * handle. They keep the file position in the object, guarded by the object's mutex, and use pread
 * and pwrite at that position rather than the descriptor's own offset.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>

#include "files/DevicePath.h"
#include "files/FileObject.h"
#include "files/HostError.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pf = platform::files;

namespace {

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

// Access with neither read nor write opens read-only. Truncation is never requested here, because
// CreateFileW truncates only after the sharing check. OPEN_EXISTING and TRUNCATE_EXISTING add no
// creation flag, so a missing file makes open fail.
int OpenFlags(DWORD access, DWORD disposition) {
    int flags = O_CLOEXEC;
    if ((access & kReadWrite) == kReadWrite) {
        flags |= O_RDWR;
    } else if (access & GENERIC_WRITE) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    switch (disposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        default:
            break;
    }
    return flags;
}

// Null with ERROR_INVALID_HANDLE set when the handle is not live or is not a file.
std::shared_ptr<pf::FileObject> FileOf(HANDLE handle) {
    return platform::LookupHandle<pf::FileObject>(handle);
}

// The file behind a read or write of `count` bytes at `buffer`, if it was opened with `access`;
// otherwise null, with the reason set.
std::shared_ptr<pf::FileObject> FileForTransfer(HANDLE handle, DWORD access, const void* buffer,
                                                DWORD count) {
    auto object = FileOf(handle);
    if (!object) {
        return nullptr;
    }
    if (!(object->Access() & access)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A null buffer is accepted only for a zero-byte transfer.
    if (buffer == nullptr && count > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return object;
}

}  // namespace

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, void*, DWORD disposition,
                   DWORD flagsAndAttributes, HANDLE) {
    // Disposition must lie between CREATE_NEW and TRUNCATE_EXISTING, and truncation needs write
    // access. An empty path reports ERROR_PATH_NOT_FOUND; every other rejection here reports
    // ERROR_INVALID_PARAMETER.
    if (path == nullptr || *path == 0 || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))) {
        SetLastError(path != nullptr && *path == 0 ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string_view devicePath(path);
    if (!pf::IsValidDevicePath(devicePath)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    if (pf::IsRootPath(devicePath)) {
        SetLastError(ERROR_ACCESS_DENIED);  // a folder, not a file
        return INVALID_HANDLE_VALUE;
    }
    try {
        // Each component falls back to a case-insensitive match when its exact spelling is missing
        // on the host.
        const std::filesystem::path host = files::ToHostPath(devicePath);
        // The read-only attribute affects only the mode of a newly created file, and the process
        // umask can narrow it further.
        const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
        auto& table = pf::OpenFileTable::Instance();
        std::shared_ptr<pf::FileObject> object;
        bool existed = false;
        {
            // One lock covers stat, open, the sharing check, truncation and recording the open, so
            // two opens of one file cannot both pass the sharing check before either is recorded.
            std::unique_lock hold(table.Mutex());
            struct stat before {};
            // Sampled before open can create the file; it decides both truncation and
            // ERROR_ALREADY_EXISTS.
            existed = stat(host.c_str(), &before) == 0;
            // O_NONBLOCK: a FIFO under the root must not hang the open; only regular files
            // are accepted, and they never block anyway.
            const int fd = ::open(host.c_str(), OpenFlags(access, disposition) | O_NONBLOCK, mode);
            if (fd < 0) {
                pf::FailFromErrno(errno, host);
                return INVALID_HANDLE_VALUE;
            }
            struct stat info {};
            if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
                ::close(fd);
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            // Blocking mode is restored only after the descriptor is known to be a regular file.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            // Device and inode identify the file for sharing, whatever path or spelling opened it.
            const pf::FileIdentity identity{info.st_dev, info.st_ino};
            // Only handles that read or write take part in sharing, as on the device.
            const bool tracked = (access & kReadWrite) != 0;
            if (tracked && !table.MayOpenLocked(identity, access, shareMode)) {
                ::close(fd);
                SetLastError(ERROR_SHARING_VIOLATION);
                return INVALID_HANDLE_VALUE;
            }
            // Truncate only once sharing allowed the open: a refused open must not touch data.
            if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) &&
                ftruncate(fd, 0) != 0) {
                const int error = errno;
                ::close(fd);
                pf::FailFromErrno(error, host);
                return INVALID_HANDLE_VALUE;
            }
            // No object owns the descriptor yet, so it is closed here before the exception reaches
            // the outer bad_alloc handler.
            try {
                object = std::make_shared<pf::FileObject>(fd, access, identity, tracked);
            } catch (const std::bad_alloc&) {
                ::close(fd);
                throw;
            }
            if (tracked) {
                // Recorded under the same lock as the sharing check that admitted it.
                table.AddLocked(identity, object.get(), access, shareMode);
            }
        }
        // Registered after the table lock is released; if registration fails, the only reference
        // to the object is dropped inside RegisterHandle.
        HANDLE handle = platform::RegisterHandle(std::move(object));
        if (handle == nullptr) {
            return INVALID_HANDLE_VALUE;
        }
        // After success, ERROR_ALREADY_EXISTS tells a CREATE_ALWAYS or OPEN_ALWAYS caller that the
        // file was already there; every other success clears the last error.
        SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS)
                         ? ERROR_ALREADY_EXISTS
                         : ERROR_SUCCESS);
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

// Reads at the object's own position and advances it by what was read. It loops because pread may
// return fewer bytes than asked. The object's mutex serialises this with other transfers and seeks
// on the same handle.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* bytesRead, void*) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    auto object = FileForTransfer(file, GENERIC_READ, buffer, count);
    if (!object) {
        return FALSE;
    }
    std::lock_guard hold(object->Mutex());
    std::uint64_t& position = object->PositionLocked();
    DWORD done = 0;
    BOOL ok = TRUE;
    while (done < count) {
        const ssize_t got = pread(object->Fd(), static_cast<char*>(buffer) + done, count - done,
                                  static_cast<off_t>(position));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // EINVAL: a position past anything the host can address; nothing is there.
            if (errno != EINVAL) {
                // Bytes read before the failure are still reported in *bytesRead, and the position
                // has already moved past them.
                SetLastError(ERROR_READ_FAULT);
                ok = FALSE;
            }
            break;
        }
        // End of file ends the loop with a short count and TRUE. Example: 100 bytes asked at
        // position 950 of a 1000-byte file gives 50, then 0, so *bytesRead is 50 and the position
        // is 1000.
        if (got == 0) {
            break;
        }
        done += static_cast<DWORD>(got);
        position += static_cast<std::uint64_t>(got);
    }
    if (bytesRead != nullptr) {
        *bytesRead = done;
    }
    return ok;
}

// Mirrors ReadFile: it writes with pwrite at the object's position, retrying after EINTR and after
// partial writes, and reports the bytes already written even when it fails.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* bytesWritten, void*) {
    if (bytesWritten != nullptr) {
        *bytesWritten = 0;
    }
    auto object = FileForTransfer(file, GENERIC_WRITE, buffer, count);
    if (!object) {
        return FALSE;
    }
    std::lock_guard hold(object->Mutex());
    std::uint64_t& position = object->PositionLocked();
    DWORD done = 0;
    BOOL ok = TRUE;
    while (done < count) {
        const ssize_t put = pwrite(object->Fd(), static_cast<const char*>(buffer) + done, count - done,
                                   static_cast<off_t>(position));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            // Out-of-space, quota and file-size-limit errors become ERROR_DISK_FULL; any other
            // error becomes ERROR_WRITE_FAULT.
            SetLastError(error == ENOSPC || error == EDQUOT || error == EFBIG ? ERROR_DISK_FULL
                                                                              : ERROR_WRITE_FAULT);
            ok = FALSE;
            break;
        }
        done += static_cast<DWORD>(put);
        position += static_cast<std::uint64_t>(put);
    }
    if (bytesWritten != nullptr) {
        *bytesWritten = done;
    }
    return ok;
}

DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD moveMethod) {
    auto object = FileOf(file);
    if (!object) {
        return INVALID_SET_FILE_POINTER;
    }
    // With distanceHigh, the two halves form one signed 64-bit distance; without it, distanceLow
    // alone is sign-extended. Example: high -1 with low -10 combines to 0xFFFFFFFFFFFFFFF6, which
    // is -10.
    const std::int64_t distance =
        distanceHigh != nullptr
            ? static_cast<std::int64_t>(
                  (static_cast<std::uint64_t>(static_cast<std::uint32_t>(*distanceHigh)) << 32) |
                  static_cast<std::uint32_t>(distanceLow))
            : static_cast<std::int64_t>(distanceLow);
    std::lock_guard hold(object->Mutex());
    std::uint64_t& position = object->PositionLocked();
    std::int64_t base = 0;
    switch (moveMethod) {
        case FILE_BEGIN:
            break;
        case FILE_CURRENT:
            base = static_cast<std::int64_t>(position);
            break;
        // The size is read fresh from the descriptor, so writes made through other handles count.
        case FILE_END: {
            struct stat info {};
            if (fstat(object->Fd(), &info) != 0) {
                SetLastError(ERROR_INVALID_HANDLE);
                return INVALID_SET_FILE_POINTER;
            }
            base = info.st_size;
            break;
        }
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
    }
    std::int64_t target = 0;
    // On overflow or a negative target the call fails and the position stays unchanged.
    if (__builtin_add_overflow(base, distance, &target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh == nullptr && target > static_cast<std::int64_t>(0xFFFFFFFEu)) {
        // Without the high half the caller could not tell the position from the failure value.
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // A position past the end is allowed: a read there returns nothing, and a write there extends
    // the file.
    position = static_cast<std::uint64_t>(target);
    if (distanceHigh != nullptr) {
        *distanceHigh = static_cast<LONG>(static_cast<std::uint64_t>(target) >> 32);
    }
    // Clearing the last error lets a caller that passed distanceHigh tell a real low half of
    // 0xFFFFFFFF from failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<std::uint64_t>(target) & 0xFFFFFFFFu);
}

// Reports the current host size. The high half goes to sizeHigh when it is given; otherwise only
// the low 32 bits come back.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
    auto object = FileOf(file);
    if (!object) {
        return INVALID_FILE_SIZE;
    }
    struct stat info {};
    if (fstat(object->Fd(), &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (sizeHigh != nullptr) {
        *sizeHigh = static_cast<DWORD>(size >> 32);
    }
    // Clearing the last error lets a caller tell a low half of 0xFFFFFFFF from INVALID_FILE_SIZE.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// Cuts or extends the file to the handle's current position; the position itself does not move.
BOOL SetEndOfFile(HANDLE file) {
    auto object = FileOf(file);
    if (!object) {
        return FALSE;
    }
    if (!(object->Access() & GENERIC_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::lock_guard hold(object->Mutex());
    // Done under the object's mutex, so a concurrent seek or transfer cannot move the position
    // between reading it and truncating.
    if (ftruncate(object->Fd(), static_cast<off_t>(object->PositionLocked())) != 0) {
        SetLastError(errno == EFBIG || errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    auto object = FileOf(file);
    if (!object) {
        return FALSE;
    }
    if (!(object->Access() & GENERIC_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // EINVAL and EROFS mean the descriptor cannot be synced at all; they count as success rather
    // than a write fault.
    if (fsync(object->Fd()) != 0 && errno != EINVAL && errno != EROFS) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}
