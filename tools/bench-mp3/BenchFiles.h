// Scratch files for the benchmarks: a temporary folder removed on destruction, and the inputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An MP3 of about the given length: LAME on a sox noise-and-tone signal when both are installed,
// else the frames of a committed fixture repeated. Returns an empty path on failure.
std::filesystem::path MakeLongMp3(const std::filesystem::path& folder, int seconds, std::string& how);

// The device path of a host path, with "/" as the device root.
std::u16string DevicePathOf(const std::filesystem::path& hostPath);
