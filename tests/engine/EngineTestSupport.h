// Helpers of the engine tests: generated media files, a log of what the engine posts, and the
// reference decodes. The temporary device root and the byte helpers come from the tests' support
// library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ByteFiles.h"
#include "MessageLog.h"
#include "TempDevice.h"
#include "engine/EngineTypes.h"

using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::TempDevice;
using testsupport::WriteFile;

// Engines (and other objects holding platform locks) live on the heap in these tests: the
// platform's critical sections are never destroyed explicitly, and ThreadSanitizer forgets a
// lock only when its heap memory is freed. A lock on a reused stack slot would otherwise be
// taken for the lock of an earlier test, and lock orders of two engines mixed into a false
// lock-order cycle.

// 16-bit PCM: a tone sweep with a little noise, loud enough to exercise clipping paths.
Bytes TestSignal(int channels, int rate, double seconds, std::uint32_t seed = 1);

// RIFF WAVE builder: chunks in order, each padded to an even size unless told otherwise.
struct Chunk {
    std::string id;
    Bytes body;
    std::uint32_t declaredSize = 0xFFFFFFFFu;  // the size word, when it should lie
};
Bytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
              std::uint16_t blockAlign = 0, std::uint32_t avgBytes = 0);
Bytes RiffWave(const std::vector<Chunk>& chunks);
Bytes PcmWav(int channels, int rate, int bits, const Bytes& data);

// Runs an encoder on host paths (lame, oggenc); false if it failed.
bool RunTool(const std::string& commandLine);

// The PCM of a WAV file written by the file: sound backend.
struct PlayedWav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    Bytes pcm;
};
PlayedWav ReadPlayedWav(const std::filesystem::path& path);

// The whole stream through a bare Tremor loop, optionally after ov_pcm_seek_page(seekSample).
Bytes BareTremorDecode(const std::filesystem::path& path, std::int64_t seekSample = -1);

// The MP3 reference: a bare libmad loop over the file (with the guard bytes) starting from the
// given residuals (the decoder's are process-wide).
Bytes BareMp3Decode(const Bytes& stream, const std::int32_t residual[2]);

// Records every engine message posted to its window. Engine messages that arrive without a
// window (posted to a null window) are counted as strays.
class MessageLog : public testsupport::MessageLog {
public:
    MessageLog();
    // Waits for the run to end: an ENGINE_MSG_STATE 0 after index `from`.
    bool WaitForStop(std::size_t from = 0, int timeoutMs = 30000);
    std::size_t CountState(PlayState state, std::size_t from = 0) const;
};

// Chooses the sound backend ("fast", "null", "file:PATH") for the next output open.
void UseBackend(const std::string& spec);
