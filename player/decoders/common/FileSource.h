// A locked reader of one file: the engine's MP3 or WAV source, or a temporary one for a probe.
//
// Threads: every operation takes the source's lock, so the playback thread may read while the
// item window's thread seeks. A caller that needs several operations to be one step (the sync
// searches) holds Guard() around them; the lock is recursive.
// Nothing throws; every operation on a closed source fails quietly.
#pragma once

#include <cstdint>

#include "platform/files.h"
#include "platform/sync.h"
#include "platform/types.h"

// What Seek returns on failure and what the sync searches return when they find nothing.
constexpr std::int64_t FILE_SOURCE_FAILED = 0x7FFFFFFFFFFFFFFFLL;

class FileSource {
public:
    FileSource() = default;
    ~FileSource();
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    // Opens an existing file (device path) for reading, shared for reading with others. Closes
    // whatever was open first.
    bool Open(LPCWSTR path);
    void Close();
    bool IsOpen() const;

    // method: FILE_BEGIN or FILE_CURRENT. Returns the new position, or FILE_SOURCE_FAILED.
    std::int64_t Seek(std::int64_t offset, DWORD method);
    // Reads up to count bytes; got is the number read (0 at the end of the file). False on a
    // closed source or a failed read (got is 0 then).
    bool Read(void* buffer, DWORD count, DWORD* got);
    // The file's size; 0 on a closed source.
    std::int64_t Size();

    Lock& Guard() { return lock_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    mutable Lock lock_;
};
