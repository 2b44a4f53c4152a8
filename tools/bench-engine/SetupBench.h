// The Vorbis setup header check against Tremor's own parse of the same setup header.
#pragma once

#include <filesystem>

// Encodes a few songs with oggenc into folder, then times CheckVorbisSetup and Tremor's
// vorbis_synthesis_headerin on each one's setup packet; prints both and their ratio (the goal
// is <= 0.5). False if the media could not be made.
bool CompareSetupChecks(const std::filesystem::path& folder);
