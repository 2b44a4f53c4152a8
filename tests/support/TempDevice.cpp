/*
 * Makes a unique folder with mkdtemp and points the device file layer at it through
 * files::SetDeviceRoot, then removes it with everything inside on destruction. The write helpers
 * map a name or a device path to a host file under that root. ReadableDespitePermissions asks
 * whether permission checks actually bind the running user.
 */
#include "TempDevice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/files.h"
#include "platform/text.h"

namespace testsupport {

TempDevice::TempDevice(const std::string& label) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("tovrel-" + label + "-XXXXXX")).string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the path of the folder it made.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot create a temporary folder";
    root_ = pattern;
    files::SetDeviceRoot(root_);
}

TempDevice::~TempDevice() {
    // A test may have taken the rights away from the root to see a failure.
    std::error_code ignored;
    // remove_all needs owner rights to list and delete what is inside; errors go to ignored so the
    // destructor never throws.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
}

// Only prefixes a backslash to the converted name: "a.mp3" gives u"\a.mp3".
std::u16string TempDevice::Device(const std::string& name) { return u"\\" + text::Utf8ToUtf16(name); }

std::u16string TempDevice::Write(const std::string& name, const Bytes& bytes) const {
    EXPECT_TRUE(WriteFile(Host(name), bytes)) << name;
    return Device(name);
}

bool TempDevice::WriteAt(std::u16string_view devicePath, std::string_view bytes) const {
    const std::filesystem::path host = files::ToHostPath(devicePath);
    std::error_code ignored;
    // Missing parent folders are made first; a failure there shows up as WriteText's result.
    std::filesystem::create_directories(host.parent_path(), ignored);
    return WriteText(host, bytes);
}

bool ReadableDespitePermissions(const std::filesystem::path& path) {
    // access succeeding means the permissions did not stop this user from reading.
    if (access(path.c_str(), R_OK) != 0) return false;
    // With TOVREL_TEST_UNPRIVILEGED set this is a test failure; otherwise the caller only learns
    // that it should skip.
    if (std::getenv("TOVREL_TEST_UNPRIVILEGED") != nullptr) {
        ADD_FAILURE() << "this user reads " << path
                      << " although its permissions forbid it; TOVREL_TEST_UNPRIVILEGED promised otherwise";
    }
    return true;
}

}  // namespace testsupport
