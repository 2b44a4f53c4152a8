// A fresh temporary folder made the device root for the object's lifetime.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "ByteFiles.h"

namespace testsupport {

class TempDevice {
public:
    // The folder is named tovrel-<label>-XXXXXX under the system's temporary folder.
    explicit TempDevice(const std::string& label = "test");
    ~TempDevice();
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // The host path of <root>/name.
    std::filesystem::path Host(const std::string& name) const { return root_ / name; }
    // The device path of <root>/name ("\name"); name is UTF-8.
    static std::u16string Device(const std::string& name);
    // Writes bytes to <root>/name and returns its device path.
    std::u16string Write(const std::string& name, const Bytes& bytes) const;
    // Writes bytes to the file at a device path inside the root, making its folders; false when
    // it cannot be written.
    bool WriteAt(std::u16string_view devicePath, std::string_view bytes) const;

private:
    std::filesystem::path root_;
};

// Whether this user reads path although its permissions forbid it (root does): a test of an
// unreadable file or folder then skips that part. A run that promises a user whom permissions
// bind (TOVREL_TEST_UNPRIVILEGED set, as scripts/test-unprivileged.sh does) fails instead.
bool ReadableDespitePermissions(const std::filesystem::path& path);

}  // namespace testsupport
