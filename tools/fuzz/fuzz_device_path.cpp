// Device paths from outside input (playlist and settings files): mapping to the host must
// stay inside the root whatever the text, and pattern matching must never fail or hang.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/text.h"

namespace {

// Built once per process: mkdtemp gives a fresh directory, with Music/Sub beneath it so mapped
// paths can reach real folders, and it becomes the device root, removed again at exit. Without a
// directory no check means anything, hence the abort. The value returned is files::DeviceRoot(),
// the form the mapping itself uses.
const std::filesystem::path& Root() {
    static const std::filesystem::path root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovrel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        std::filesystem::create_directories(std::filesystem::path(pattern) / "Music" / "Sub");
        files::SetDeviceRoot(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(files::DeviceRoot(), ignored);
        });
        return files::DeviceRoot();
    }();
    return root;
}

// Compares whole components rather than text, so "/t/r2" does not count as inside "/t/r". Any "."
// or ".." after the root fails, since it could climb out: "/t/r/../x" matches the prefix but then
// meets "..". A path equal to the root passes.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r) {
            return false;
        }
    }
    for (; p != path.end(); ++p) {
        if (*p == ".." || *p == ".") {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& root = Root();
    // An odd last byte is dropped; the rest become raw UTF-16 units in host byte order, so zeros
    // and lone surrogates reach the mapping too.
    std::u16string path(size / 2, u'\0');
    std::memcpy(path.data(), data, path.size() * 2);

    const std::filesystem::path host = files::ToHostPath(path);
    if (!Inside(host, root)) {
        __builtin_trap();
    }
    std::u16string back;
    // Every host path the mapping produced must map back to the device.
    if (!files::ToDevicePath(host, back)) {
        __builtin_trap();
    }

    // First half pattern, second half name.
    const std::size_t half = path.size() / 2;
    // For 5 units, half is 2: a 2-unit pattern and a 3-unit name. The result is unused; only a
    // crash or hang counts.
    files::MatchPattern(std::u16string_view(path).substr(0, half), std::u16string_view(path).substr(half));
    return 0;
}
