/*
 * Serializes every operation on one Win32 read handle through lock_; a closed source
 * (INVALID_HANDLE_VALUE) makes Seek give FILE_SOURCE_FAILED, Read false and Size 0.
 */
#include "decoders/common/FileSource.h"

FileSource::~FileSource() { Close(); }

bool FileSource::Open(LPCWSTR path) {
    LockHold hold(lock_);
    // Closing first leaves a failed Open with no file, not the previous one.
    Close();
    if (path == nullptr) return false;
    file_ = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
    return file_ != INVALID_HANDLE_VALUE;
}

void FileSource::Close() {
    LockHold hold(lock_);
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
}

bool FileSource::IsOpen() const {
    LockHold hold(lock_);
    return file_ != INVALID_HANDLE_VALUE;
}

std::int64_t FileSource::Seek(std::int64_t offset, DWORD method) {
    LockHold hold(lock_);
    if (file_ == INVALID_HANDLE_VALUE) return FILE_SOURCE_FAILED;
    // SetFilePointer takes the offset as a low half and a high half; the high half is passed in
    // and comes back as the new position's high half.
    const auto bits = static_cast<std::uint64_t>(offset);
    LONG high = static_cast<LONG>(static_cast<std::uint32_t>(bits >> 32));
    const LONG low = static_cast<LONG>(static_cast<std::uint32_t>(bits));
    // A low half equal to INVALID_SET_FILE_POINTER is also a real position above 4 GiB, so only a
    // set last error means failure; Size tests GetFileSize's INVALID_FILE_SIZE the same way.
    SetLastError(ERROR_SUCCESS);
    const DWORD newLow = SetFilePointer(file_, low, &high, method);
    if (newLow == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return FILE_SOURCE_FAILED;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
                                     newLow);
}

bool FileSource::Read(void* buffer, DWORD count, DWORD* got) {
    LockHold hold(lock_);
    DWORD read = 0;
    const bool ok = file_ != INVALID_HANDLE_VALUE && ReadFile(file_, buffer, count, &read, nullptr) != FALSE;
    if (got != nullptr) *got = ok ? read : 0;
    return ok;
}

std::int64_t FileSource::Size() {
    LockHold hold(lock_);
    if (file_ == INVALID_HANDLE_VALUE) return 0;
    DWORD high = 0;
    SetLastError(ERROR_SUCCESS);
    const DWORD low = GetFileSize(file_, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return 0;
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}
