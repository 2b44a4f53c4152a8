/*
 * Translates host stat results into the device's attribute flags and 100-nanosecond file times.
 */
#include "files/FileInfo.h"

#include <cstdint>

namespace platform::files {

DWORD AttributesOf(const struct stat& info, std::string_view name) {
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) {
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    }
    if (!(info.st_mode & S_IWUSR)) {
        attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (!name.empty() && name[0] == '.') {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    // FILE_ATTRIBUTE_NORMAL is reported only when no other flag applies.
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

FILETIME ToFileTime(const struct timespec& time) {
    constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
    // Example: tv_sec 0 and tv_nsec 0 give 11644473600 * 10000000 = 116444736000000000 ticks;
    // tv_nsec adds one tick per 100 ns.
    std::int64_t ticks =
        (static_cast<std::int64_t>(time.tv_sec) + kSecondsFrom1601To1970) * 10000000 + time.tv_nsec / 100;
    // Times before the device epoch clamp to zero instead of wrapping in the unsigned result.
    if (ticks < 0) {
        ticks = 0;
    }
    const auto value = static_cast<std::uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

}  // namespace platform::files
