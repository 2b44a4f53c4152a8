/*
 * Prepares the MP3 benchmark's inputs. ScratchFolder owns a unique temporary directory.
 * MakeLongMp3 fills it with a long MP3, made with sox and lame when both exist and otherwise from
 * repeated copies of a test fixture. DevicePathOf maps a host path to the player's device path.
 */
#include "BenchFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/files.h"

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tovrel-bench-XXXXXX").string();
    // On failure path_ stays empty, and callers must check it before writing into it.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

namespace {

bool HaveTool(const char* name) {
    // The POSIX `command -v` exits 0 only when the tool is found; its output is discarded.
    const std::string command = std::string("command -v ") + name + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::filesystem::path RepeatFixture(const std::filesystem::path& folder, int seconds) {
    const std::filesystem::path fixture =
        std::filesystem::path(TOVREL_TEST_DATA) / "mp3" / "mpeg1_l3_stereo.mp3";
    std::ifstream in(fixture, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing or empty fixture yields an empty path, which the header documents as failure.
    if (bytes.empty()) return {};
    const std::filesystem::path out = folder / "long.mp3";
    std::ofstream file(out, std::ios::binary);
    // About half a second per copy; LAME's first frame has no reservoir to lean on, so copies join.
    for (int i = 0; i < seconds * 2; ++i)
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file ? out : std::filesystem::path{};
}

}  // namespace

std::filesystem::path MakeLongMp3(const std::filesystem::path& folder, int seconds, std::string& how) {
    if (HaveTool("sox") && HaveTool("lame")) {
        const std::filesystem::path wav = folder / "long.wav";
        const std::filesystem::path mp3 = folder / "long.mp3";
        const std::string synth = "sox -R -n -r 44100 -c 2 -b 16 '" + wav.string() + "' synth " +
                                  std::to_string(seconds) + " pinknoise sine 300-3000 gain -6 2> /dev/null";
        const std::string encode = "lame --quiet -b 192 '" + wav.string() + "' '" + mp3.string() + "'";
        // If either command fails, control falls through to the fixture copies, and `how` is
        // overwritten to say so.
        if (std::system(synth.c_str()) == 0 && std::system(encode.c_str()) == 0) {
            std::filesystem::remove(wav);
            how = "LAME, 192 kbps stereo 44100 Hz, pink noise and a sweep";
            return mp3;
        }
    }
    // `how` names the source actually used, for the benchmark's report.
    how = "repeated copies of tests/data/mp3/mpeg1_l3_stereo.mp3 (64 kbps stereo 44100 Hz)";
    return RepeatFixture(folder, seconds);
}

std::u16string DevicePathOf(const std::filesystem::path& hostPath) {
    std::u16string device;
    // Made absolute first, because device paths are taken from "/" as the device root.
    files::ToDevicePath(std::filesystem::absolute(hostPath), device);
    return device;
}
