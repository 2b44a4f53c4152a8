// The FLAC source (native, behind ID3v2 tags, or in Ogg) on arbitrary file contents: probe, the
// open with its STREAMINFO checks and length measure, tags, reads block by block, seeks to
// positions from the input and reads after each, a rewind. No read writes outside the block.
#include "SourceFuzz.h"
#include "engine/FlacSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::DriveSource<FlacSource>("flac", data, size);
    return 0;
}
