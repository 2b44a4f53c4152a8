// Test helpers: the MPEG fixtures, and tags and frame headers made to order. The temporary
// device root and the byte helpers come from the tests' support library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ByteFiles.h"
#include "TempDevice.h"
#include "decoders/mp3/MpegFrameHeader.h"

using testsupport::Bytes;
using testsupport::Concat;
using testsupport::TempDevice;

// The bytes of tests/data/mp3/<name>.
Bytes ReadFixture(const std::string& name);
// The eighteen fixtures: mpeg{1,2,25}_l{1,2,3}_{mono,stereo}.mp3.
std::vector<std::string> AllFixtureNames();

// A 10-byte ID3v2.3 header for a body of bodySize bytes, followed by that many zero bytes.
Bytes Id3v2Tag(std::uint32_t bodySize, bool footer = false);
// A 128-byte ID3v1 tag with the given fields (space padded), year text and genre.
Bytes Id3v1Tag(const std::string& title, const std::string& artist, const std::string& album,
               const std::string& year, const std::string& comment, std::uint8_t genre);

// The four header bytes of a frame with the given fields (no CRC, padding as given).
Bytes FrameHeaderBytes(int version, int layer, int bitrateIndex, int rateIndex, bool mono,
                       bool padding = false);
