// errno -> the device's error codes. Internal to the platform.
#pragma once

#include <filesystem>

#include "platform/types.h"

namespace platform::files {

// The device's code for errno `error` from a call on `hostPath` (which tells a missing file
// from a missing folder).
DWORD ErrorFromErrno(int error, const std::filesystem::path& hostPath);
// Sets the last error from errno and returns FALSE.
BOOL FailFromErrno(int error, const std::filesystem::path& hostPath);

}  // namespace platform::files
