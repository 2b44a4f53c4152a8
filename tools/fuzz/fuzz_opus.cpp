// The Ogg Opus source on arbitrary file contents: probe, open with the chain's links checked,
// tags, reads block by block, seeks to positions from the input and reads after each, a rewind.
// No read writes outside the block.
#include "SourceFuzz.h"
#include "engine/OpusSource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::DriveSource<OpusSource>("opus", data, size);
    return 0;
}
