/*
 * Builds one shared set of test media per process. Make writes the generated WAV files into the
 * device root, then copies in the MP3 and Ogg files from a cache folder beside the build output,
 * running lame and oggenc to fill that cache when it is missing. Media returns the single instance
 * and runs Make on its first call. PlayToFile sends the output through the file: backend to a
 * fresh WAV file, opens and plays a path, waits for the stop state in the log and reads back what
 * was written; on a failure it records a test failure and returns an empty PlayedWav.
 */
#include "EngineMedia.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Encoding takes a while and every test case runs in a process of its own, so the encoded files
// are made once per build folder and copied from there.
bool MakeEncoded(const fs::path& folder) {
    // The encodes are chained with &&, so the first encoder that fails stops the rest and the
    // whole call returns false.
    const std::string dir = folder.string();
    return RunTool("cd '" + dir +
                   "' && lame --quiet -b 128 long.wav long.mp3 && lame --quiet -b 128 short.wav short.mp3"
                   " && lame --quiet -b 32 -m m mono22.wav mono22.mp3"
                   " && oggenc -Q -q 2 long.wav -o long.ogg && oggenc -Q -q 2 short.wav -o short.ogg"
                   " && oggenc -Q -q 0 mono22.wav -o mono22.ogg > /dev/null 2>&1");
}

void Make(EngineMedia* m) {
    m->longPcm = TestSignal(2, 44100, 3.0, 7);
    m->shortPcm = TestSignal(2, 44100, 0.25, 8);
    const std::vector<std::pair<std::string, Bytes>> wavs = {
        {"long.wav", PcmWav(2, 44100, 16, m->longPcm)},
        {"short.wav", PcmWav(2, 44100, 16, m->shortPcm)},
        {"mono22.wav", PcmWav(1, 22050, 16, TestSignal(1, 22050, 2.0, 9))},
    };
    for (const auto& [name, bytes] : wavs) WriteFile(m->device.Host(name), bytes);

    // The cache counts only when it holds the "complete" marker. The marker is written into
    // staging before the rename, so the cache folder never appears without it.
    const fs::path cache = fs::path(TOVREL_BIN_DIR) / ".." / "engine-test-media-v1";
    std::error_code ec;
    if (!fs::exists(cache / "complete", ec)) {
        const fs::path staging = m->device.Host("staging");
        fs::create_directories(staging, ec);
        for (const auto& [name, bytes] : wavs) WriteFile(staging / name, bytes);
        // Returning here or at the copy loop leaves encoded false, so tests that need the MP3 and
        // Ogg files fail at their check of it.
        if (!MakeEncoded(staging)) return;
        WriteFile(staging / "complete", {});
        // If another process already created the cache, the rename fails into ec. The staging
        // folder is then removed and the copies come from the existing cache.
        fs::rename(staging, cache, ec);  // another process may have been first: fine
        fs::remove_all(staging, ec);
    }
    for (const char* name : {"long.mp3", "short.mp3", "mono22.mp3", "long.ogg", "short.ogg", "mono22.ogg"}) {
        fs::copy_file(cache / name, m->device.Host(name), fs::copy_options::overwrite_existing, ec);
        if (ec) return;
    }
    m->encoded = true;
}

}  // namespace

EngineMedia& Media() {
    static EngineMedia media;
    // The comma expression runs Make before `made` is set. The language runs a static's
    // initializer once, even when several threads make the first call together.
    static const bool made = (Make(&media), true);
    (void)made;
    return media;
}

PlayedWav PlayToFile(PlayerEngine& engine, MessageLog& log, const std::u16string& path,
                     const std::function<void()>& during) {
    // Each call writes its own file, played-1.wav, played-2.wav and so on, so a later run never
    // reads an earlier one's output.
    static int counter = 0;
    const auto out = Media().device.Host("played-" + std::to_string(++counter) + ".wav");
    UseBackend("file:" + out.string());
    PlayedWav none;
    if (!engine.Open(path.c_str())) {
        ADD_FAILURE() << "Open failed";
        return none;
    }
    // The index is taken after Open, because Open itself can end an earlier run and post a Stopped
    // state that must not count as this run's end.
    const std::size_t from = log.entries.size();
    if (!engine.Play()) {
        ADD_FAILURE() << "Play failed";
        return none;
    }
    if (during) during();
    if (!log.WaitForStop(from)) {
        ADD_FAILURE() << "the run did not end";
        return none;
    }
    return ReadPlayedWav(out);
}
