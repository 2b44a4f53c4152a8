#include "EngineMedia.h"

#include <gtest/gtest.h>

namespace {

void Make(EngineMedia* m) {
        m->longPcm = TestSignal(2, 44100, 3.0, 7);
        m->shortPcm = TestSignal(2, 44100, 0.25, 8);
        WriteFile(m->device.Host("long.wav"), PcmWav(2, 44100, 16, m->longPcm));
        WriteFile(m->device.Host("short.wav"), PcmWav(2, 44100, 16, m->shortPcm));
        WriteFile(m->device.Host("mono22.wav"), PcmWav(1, 22050, 16, TestSignal(1, 22050, 2.0, 9)));
        const std::string dir = m->device.Host("").string();
        m->encoded =
            RunTool("cd '" + dir + "' && lame --quiet -b 128 long.wav long.mp3 && lame --quiet -b 128 short.wav short.mp3"
                    " && lame --quiet -b 32 -m m mono22.wav mono22.mp3"
                    " && oggenc -Q -q 2 long.wav -o long.ogg && oggenc -Q -q 2 short.wav -o short.ogg"
                    " && oggenc -Q -q 0 mono22.wav -o mono22.ogg > /dev/null 2>&1");
}

}  // namespace

EngineMedia& Media() {
    static EngineMedia media;
    static const bool made = (Make(&media), true);
    (void)made;
    return media;
}

PlayedWav PlayToFile(PlayerEngine& engine, MessageLog& log, const std::u16string& path,
                     const std::function<void()>& during) {
    static int counter = 0;
    const auto out = Media().device.Host("played-" + std::to_string(++counter) + ".wav");
    UseBackend("file:" + out.string());
    PlayedWav none;
    if (!engine.Open(path.c_str())) {
        ADD_FAILURE() << "Open failed";
        return none;
    }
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
