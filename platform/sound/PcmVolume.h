// The device volume and the scaling of PCM samples by it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace wave {

// The device's level, 0..0xFFFF (0xFFFF = samples unchanged). Process-wide, like the device.
std::atomic<unsigned>& DeviceVolume();

// Scales `bytes` bytes of `bits`-bit little-endian PCM in place (8 bits unsigned, others
// signed; whole samples from the start) by level/0xFFFF, truncating toward zero (8-bit: toward
// the midpoint 128). Level 0xFFFF leaves the samples unchanged.
void ScaleInPlace(std::uint8_t* data, std::size_t bytes, unsigned bits, unsigned level);

}  // namespace wave
