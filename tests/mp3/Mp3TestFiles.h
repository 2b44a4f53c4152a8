// Test helpers: a temporary device root to write files into, and the MPEG fixtures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "decoders/mp3/MpegFrameHeader.h"

using Bytes = std::vector<std::uint8_t>;

// A fresh temporary folder made the device root for the test's lifetime.
class TempDevice {
public:
    TempDevice();
    ~TempDevice();
    TempDevice(const TempDevice&) = delete;
    TempDevice& operator=(const TempDevice&) = delete;

    // Writes bytes to <root>/name and returns its device path ("\name").
    std::u16string Write(const std::string& name, const Bytes& bytes) const;
    std::filesystem::path HostPath(const std::string& name) const { return root_ / name; }
    std::u16string DevicePath(const std::string& name) const;

private:
    std::filesystem::path root_;
};

// The bytes of tests/data/mp3/<name>.
Bytes ReadFixture(const std::string& name);
// The eighteen fixtures: mpeg{1,2,25}_l{1,2,3}_{mono,stereo}.mp3.
std::vector<std::string> AllFixtureNames();

// A 10-byte ID3v2.3 header for a body of bodySize bytes, followed by that many zero bytes.
Bytes Id3v2Tag(std::uint32_t bodySize, bool footer = false);
// A 128-byte ID3v1 tag with the given fields (space padded), year text and genre.
Bytes Id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
               const std::string& year, const std::string& comment, std::uint8_t genre);

Bytes Concat(std::initializer_list<Bytes> parts);

// The four header bytes of a frame with the given fields (no CRC, padding as given).
Bytes FrameHeaderBytes(int version, int layer, int bitrateIndex, int rateIndex, bool mono,
                       bool padding = false);
