// Checks the setup header of every link of an Ogg Vorbis file that Tremor has just opened,
// before anything is decoded (see VorbisSetupCheck.h for why Tremor's own open is not enough).
#pragma once

#include <tremor/ivorbisfile.h>

// Reads each link's setup header packet again from fd, the file behind the opened stream (pread,
// so Tremor's file position is left alone), and checks it. False when a link fails the check or its
// setup header cannot be read back.
bool LinkSetupsDecodable(OggVorbis_File& file, int fd);
