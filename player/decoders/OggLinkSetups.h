// Checks the setup header of every link of an Ogg Vorbis file that Tremor has just opened,
// before anything is decoded (see VorbisSetupCheck.h for why Tremor's own open is not enough).
#pragma once

#include <tremor/ivorbisfile.h>

#include <cstdint>
#include <span>

// Reads each link's setup header packet again from fd, the file behind the opened stream (pread,
// so Tremor's file position is left alone), and checks it. head holds the file's first bytes where
// they were read already (may be empty); they are taken from there. False when a link fails the
// check or its setup header cannot be read back.
bool LinkSetupsDecodable(OggVorbis_File& file, int fd, std::span<const std::uint8_t> head = {});
