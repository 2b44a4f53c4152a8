// Shared by the fuzz targets: a broken expectation stops the run as a crash the fuzzer reports,
// and one scratch device root per process receives the files the inputs are written to.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"

namespace fuzz {

inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Made on first use (memory-backed under /dev/shm where there is one, since every run writes a
// file), set as the device root, and removed at exit.
inline const std::filesystem::path& ScratchRoot(const char* name) {
    static const std::filesystem::path root = [name] {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / (std::string("tovrel-fuzz-") + name + "-XXXXXX")).string();
        Check(mkdtemp(pattern.data()) != nullptr);
        files::SetDeviceRoot(pattern);
        std::atexit([] { std::filesystem::remove_all(files::DeviceRoot()); });
        return std::filesystem::path(pattern);
    }();
    return root;
}

// Replaces the file at path with the input's bytes.
inline void WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
