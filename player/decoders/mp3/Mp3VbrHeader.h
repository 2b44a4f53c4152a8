// The frame count that encoders store in the first frame of a stream: a Xing or Info header
// (LAME and others, Layer III) or a VBRI header (Fraunhofer).
//
// Pure function on bytes; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoders/mp3/MpegFrameHeader.h"

// frame: the first n bytes of a frame whose header is header. Returns the stored frame count, or
// 0 when the frame carries no such header or it stores no count.
std::uint32_t ReadVbrFrameCount(const std::uint8_t* frame, std::size_t n, const MpegFrameHeader& header);
