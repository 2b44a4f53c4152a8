// Host file status in the device's terms. Internal to the platform.
#pragma once

#include <sys/stat.h>

#include <string_view>

#include "platform/files.h"

namespace platform::files {

// Directory, read-only (no owner write permission), hidden (a dot name); else normal.
DWORD AttributesOf(const struct stat& info, std::string_view name);
// 100-nanosecond intervals since 1601-01-01, the device's file time.
FILETIME ToFileTime(const struct timespec& time);

}  // namespace platform::files
