// Files with device paths. The player sees backslash paths rooted at "\" ("\Music\a.mp3");
// the device root folder maps them to host paths ("<root>/Music/a.mp3"). The host (or a test)
// sets the root once before any file call; every call is thread-safe. Both '\' and '/'
// separate. A component missing on the host under its exact spelling resolves to an entry that
// differs only in case, as the device's file system ignores case. Names holding * ? < > | " or
// control characters fail with ERROR_INVALID_NAME.
//
// Sharing modes are enforced between handles of this process, as the device does: an open that
// asks for access that an existing handle does not share (or that shares less than the access
// already granted) fails with ERROR_SHARING_VIOLATION. A handle opened with neither read nor
// write access takes no part. DeleteFileW and MoveFileExW of a file open without
// FILE_SHARE_DELETE fail the same way.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

// Access, sharing, creation and attribute values (the device's numbering).
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr std::size_t MAX_PATH = 260;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwOID;
    WCHAR cFileName[MAX_PATH];
};

// Opens or creates a file. securityAttributes and templateFile are unused (pass nullptr).
// Returns INVALID_HANDLE_VALUE on failure with GetLastError set.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// overlapped is unused (pass nullptr). Reading at the end of the file succeeds with 0 bytes.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* bytesRead, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* bytesWritten, void* overlapped);
// 64-bit seek: distanceHigh (may be null) holds the high half in and out. Returns the new
// position's low half, or INVALID_SET_FILE_POINTER with GetLastError != 0 on failure
// (a negative resulting position fails and leaves the position unchanged).
DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD moveMethod);
// Returns the low half of the size; the high half through sizeHigh (may be null).
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL DeleteFileW(LPCWSTR path);
// Replaces an existing destination atomically (rename on the host) when flags allow it.
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL CreateDirectoryW(LPCWSTR path, void* securityAttributes);
DWORD GetFileAttributesW(LPCWSTR path);

// Find-first/next over one folder: the pattern's last component may hold '*' and '?', matched
// without regard to case ("*.*" matches every name); "." and ".." are never returned. The
// folder is read at FindFirstFileW and listed in name order without regard to case. No match:
// ERROR_FILE_NOT_FOUND; missing folder: ERROR_PATH_NOT_FOUND; the end: ERROR_NO_MORE_FILES.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

namespace files {

// The device root: a host folder that "\" maps to. Default: the user's home folder.
void SetDeviceRoot(const std::filesystem::path& hostFolder);
std::filesystem::path DeviceRoot();
// "\a\b.mp3" -> <root>/a/b.mp3. Relative device paths are taken from the root too.
// ".." components never climb above the root.
std::filesystem::path ToHostPath(std::u16string_view devicePath);
// The inverse for a host path inside the root; false when it lies outside.
bool ToDevicePath(const std::filesystem::path& hostPath, std::u16string& devicePath);
// Case-insensitive '*'/'?' match of a file name against a pattern, as the device does.
bool MatchPattern(std::u16string_view pattern, std::u16string_view name);

// A folder's entries for a listing that needs only names and which are folders: the entries
// FindFirstFileW/FindNextFileW would give for `pattern`, in their order (by name without regard
// to case), but without looking at each entry where the folder's own listing tells its kind (a
// folder of 20,000 songs costs a read of the folder, not 20,000 more look-ups). False when the
// folder cannot be read.
struct FolderEntry {
    std::u16string name;
    bool isFolder = false;
};
bool ListFolderEntries(std::u16string_view pattern, std::vector<FolderEntry>& entries);

// True when the path names a file (not a folder) that this process may open for reading: what
// opening it for reading and closing it again would tell, found without opening it.
bool IsReadableFile(std::u16string_view devicePath);

// While one of these lives on a thread, ToHostPath on that thread resolves each folder of a
// device path on the host once and reuses the answer for later paths in the same folder (a
// playlist of 999 songs in a few dozen album folders). Folders are not looked at again, so a
// batch must end before anything it relies on could be renamed: scope it to one read.
// Batches nest; the outermost one owns the answers.
class FolderLookupBatch {
public:
    FolderLookupBatch();
    ~FolderLookupBatch();
    FolderLookupBatch(const FolderLookupBatch&) = delete;
    FolderLookupBatch& operator=(const FolderLookupBatch&) = delete;

private:
    bool outermost_;
};

}  // namespace files
