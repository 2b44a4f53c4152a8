// The references the engine is measured against: bare decoding loops of libmad, Tremor, libFLAC
// and libopusfile that do nothing with the PCM (beyond the interleaved 16-bit samples each
// library's simplest use gives).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

// Runs `run` on a thread of the playback thread's priority, so that a bare loop competes for the
// processor on the same terms as the engine on a busy machine. Its result, false if no thread.
bool OnPlaybackPriority(const std::function<bool()>& run);

// Decodes an MP3 stream (ending with libmad's guard bytes) frame by frame. False if nothing
// decoded.
bool BareMad(const std::vector<std::uint8_t>& stream);
// Decodes an Ogg Vorbis file with ov_read to its end. False if it does not open.
bool BareTremor(const std::filesystem::path& path);
// Decodes a 16-bit FLAC file with libFLAC's file decoder, interleaving each frame into 16-bit
// PCM as a player must. False if it does not open or fails.
bool BareFlac(const std::filesystem::path& path);
// Decodes an Opus file with op_read to its end, undithered as the engine decodes it. False if it
// does not open.
bool BareOpus(const std::filesystem::path& path);
