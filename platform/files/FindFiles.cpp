#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "core/KernelObject.h"
#include "files/DevicePath.h"
#include "files/FileInfo.h"
#include "files/HostError.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pf = platform::files;

namespace {

// One match, as compact as the search can keep it: a folder of 20,000 songs is held whole from
// FindFirstFileW to FindClose, and a WIN32_FIND_DATAW is over half a kilobyte.
struct Match {
    // The name with its case folded, each unit high byte first: a sort folds each name once, and
    // comparing the keys byte by byte (memcmp) gives the order of the folded units.
    std::string sortKey;
    std::u16string name;
    DWORD attributes = 0;
    FILETIME created{};
    FILETIME accessed{};
    FILETIME written{};
    std::uint64_t size = 0;

    void Fill(WIN32_FIND_DATAW& data) const {
        data = WIN32_FIND_DATAW{};
        data.dwFileAttributes = attributes;
        data.ftCreationTime = created;
        data.ftLastAccessTime = accessed;
        data.ftLastWriteTime = written;
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
        text::Copy(data.cFileName, MAX_PATH, name);
    }
};

// A search: the matches found at FindFirstFileW, handed out one by one.
class FindObject : public PlatformObject {
public:
    explicit FindObject(std::vector<Match> found) : found_(std::move(found)) {}

    bool Next(WIN32_FIND_DATAW& data) {
        std::lock_guard hold(mutex_);
        if (next_ >= found_.size()) {
            return false;
        }
        found_[next_++].Fill(data);
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<Match> found_;  // read-only after construction
    std::size_t next_ = 0;      // guarded by mutex_
};

bool IsValidUtf8Name(const char* name, std::u16string& wide) {
    wide = text::Utf8ToUtf16(name);
    // A name in ASCII spells back as itself: only the others need the round trip.
    const std::string_view bytes(name);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
    return ascii || text::Utf16ToUtf8(wide) == bytes;
}

// Fills `found` with the entries of `folder` matching `pattern`, sorted by name without regard
// to case; false with the last error set. Without `details` an entry whose kind the folder's
// own listing tells is not looked at: only its name and whether it is a folder are filled.
bool Collect(const std::filesystem::path& folder, std::u16string_view pattern, std::vector<Match>& found,
             bool details = true) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir) {
        const int error = errno;
        SetLastError(error == ENOENT || error == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : pf::ErrorFromErrno(error, folder));
        return false;
    }
    std::u16string wide;
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // A name the device cannot spell back, or too long for its buffers, cannot be opened
        // from the result: leave it out.
        if (!IsValidUtf8Name(entry->d_name, wide) || wide.size() >= MAX_PATH ||
            !files::MatchPattern(pattern, wide)) {
            continue;
        }
        Match match;
        const bool kindKnown = entry->d_type == DT_DIR || entry->d_type == DT_REG;
        if (!details && kindKnown) {
            match.attributes = entry->d_type == DT_DIR ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        } else {
            struct stat info {};
            if (fstatat(dirfd(dir.get()), entry->d_name, &info, 0) != 0) {
                continue;  // a dangling link or a file removed meanwhile
            }
            match.attributes = pf::AttributesOf(info, entry->d_name);
            match.created = pf::ToFileTime(info.st_ctim);
            match.accessed = pf::ToFileTime(info.st_atim);
            match.written = pf::ToFileTime(info.st_mtim);
            if (!S_ISDIR(info.st_mode)) match.size = static_cast<std::uint64_t>(info.st_size);
        }
        match.sortKey.resize(wide.size() * 2);
        for (std::size_t i = 0; i < wide.size(); ++i) {
            const char16_t folded = text::FoldCase(wide[i]);
            match.sortKey[2 * i] = static_cast<char>(folded >> 8);
            match.sortKey[2 * i + 1] = static_cast<char>(folded & 0xFF);
        }
        match.name = std::move(wide);
        found.push_back(std::move(match));
    }
    // Comparing folded keys unit by unit is CompareNoCase's order.
    std::sort(found.begin(), found.end(),
              [](const Match& a, const Match& b) { return a.sortKey < b.sortKey; });
    return true;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data) {
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string_view folder;
    std::u16string_view name;
    pf::SplitLastComponent(pattern, folder, name);
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    try {
        std::vector<Match> found;
        if (!Collect(files::ToHostPath(folder), name, found)) {
            return INVALID_HANDLE_VALUE;
        }
        if (found.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        auto search = std::make_shared<FindObject>(std::move(found));
        search->Next(*data);
        HANDLE handle = platform::RegisterHandle(std::move(search));
        if (handle == nullptr) {
            return INVALID_HANDLE_VALUE;
        }
        SetLastError(ERROR_SUCCESS);
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data) {
    auto search = platform::LookupHandle<FindObject>(find);
    if (!search) {
        return FALSE;
    }
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!search->Next(*data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!platform::UnregisterHandle<FindObject>(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

namespace files {

bool ListFolderEntries(std::u16string_view pattern, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::u16string_view folder;
    std::u16string_view name;
    pf::SplitLastComponent(pattern, folder, name);
    if (name.empty()) return true;  // a pattern naming no entry matches none
    try {
        std::vector<Match> found;
        if (!Collect(ToHostPath(folder), name, found, false)) return false;
        entries.reserve(found.size());
        for (Match& match : found) {
            entries.push_back(
                FolderEntry{std::move(match.name), (match.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        }
        return true;
    } catch (const std::bad_alloc&) {
        entries.clear();
        return false;
    }
}

}  // namespace files
