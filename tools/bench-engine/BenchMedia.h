// The benchmark's inputs, made in a scratch folder (the device root) removed at the end.
#pragma once

#include <filesystem>
#include <string>

class BenchFolder {
public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A stereo 44100 Hz signal of the given length encoded with lame (128 kbps) and oggenc (q 3):
// <folder>/bench.mp3 and <folder>/bench.ogg. False if an encoder failed.
bool MakeEncodedMedia(const std::filesystem::path& folder, int seconds);

// A 1 GB file that is mostly a hole, with MPEG frames at its start and before each ninth of it
// (where the duration scan probes).
bool MakeSparseMp3(const std::filesystem::path& path, long long size);

std::u16string DeviceName(const std::string& name);
