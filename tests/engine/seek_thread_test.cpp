// Seeks while the playback thread converts: the caller's Seek only records the target, and the
// thread repositions the file and resets the conversion stream itself. Under ThreadSanitizer a
// conversion stream touched from both threads is reported; here the audio after every seek must
// also equal a fresh decode from that point. And a seek that comes as a run ends is honoured.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "EngineMedia.h"

namespace {

std::unique_ptr<PlayerEngine> NewEngine(MessageLog& log) {
    auto engine = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    engine->SetNotifyWindow(log.Window());
    return engine;
}

// What a fresh engine plays of path from ms on (the start for 0).
Bytes FreshFrom(const std::u16string& path, std::int32_t ms) {
    static int counter = 0;
    MessageLog log;
    auto engine = NewEngine(log);
    const auto out = Media().device.Host("fresh-" + std::to_string(++counter) + ".wav");
    if (!engine->Open(path.c_str()) || (ms > 0 && !engine->Seek(ms))) return {};
    UseBackend("file:" + out.string());
    if (!engine->Play() || !log.WaitForStop()) return {};
    return ReadPlayedWav(out).pcm;
}

// How got splits into the audio of the seeks, in order: each seek's audio is a prefix of its
// fresh decode (tails[k]), possibly empty (the next seek came before any of it played), and the
// last one played runs whole to the end. Returns the index of that last one (the largest such
// split), or -1 with why set. Two seeks' decodes can share audio (an IMA ADPCM block decodes the
// same from any seek before it), so where one seek's audio ends is searched, not assumed: the
// next seek's audio starts wherever its first kHead bytes follow (fewer bytes would match by
// chance; the blocks played are far longer).
int LastWholeSegment(const Bytes& got, const std::vector<Bytes>& tails, std::string& why) {
    constexpr std::size_t kHead = 64;
    const auto matched = [&](std::size_t k, std::size_t at) {
        const Bytes& tail = tails[k];
        const auto differ =
            std::mismatch(tail.begin(), tail.end(), got.begin() + static_cast<std::ptrdiff_t>(at), got.end());
        return static_cast<std::size_t>(differ.first - tail.begin());
    };
    // Where, in got[from, to), the audio of seek j can start.
    const auto starts = [&](std::size_t j, std::size_t from, std::size_t to) {
        std::vector<std::size_t> found;
        const Bytes& tail = tails[j];
        const std::size_t head = std::min(kHead, tail.size());
        if (head == 0) return found;
        const auto end = got.begin() + static_cast<std::ptrdiff_t>(std::min(to + head, got.size()));
        auto it = got.begin() + static_cast<std::ptrdiff_t>(from);
        while ((it = std::search(it, end, tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(head))) !=
               end) {
            found.push_back(static_cast<std::size_t>(it - got.begin()));
            ++it;
        }
        return found;
    };
    std::size_t explained = 0;
    std::map<std::pair<std::size_t, std::size_t>, int> known;
    // The last whole one of the splits of got[at, ...) whose first audio is seek k's.
    std::function<int(std::size_t, std::size_t)> from = [&](std::size_t k, std::size_t at) {
        const auto key = std::make_pair(k, at);
        if (const auto hit = known.find(key); hit != known.end()) return hit->second;
        const std::size_t m = matched(k, at);
        explained = std::max(explained, at + m);
        int best = m == tails[k].size() && at + m == got.size() ? static_cast<int>(k) : -1;
        for (std::size_t j = tails.size() - 1; j > k; --j) {
            for (const std::size_t q : starts(j, at + 1, at + m + 1)) best = std::max(best, from(j, q));
        }
        known[key] = best;
        return best;
    };
    int best = -1;
    for (std::size_t k = 0; k < tails.size(); ++k) {
        if (matched(k, 0) >= std::min(kHead, tails[k].size())) best = std::max(best, from(k, 0));
    }
    if (best < 0) {
        why = "byte " + std::to_string(explained) + " of " + std::to_string(got.size()) +
              " is no continuation of the audio of any seek before it, or the audio ends inside a seek's";
    }
    return best;
}

TEST(SeekWhileConverting, AudioAfterEverySeekIsAFreshDecode) {
    EngineMedia& m = Media();
    const std::string dir = m.device.Host("").string();
    WriteFile(m.device.Host("conv-src1.wav"), PcmWav(2, 22050, 16, TestSignal(2, 22050, 4.0, 21)));
    WriteFile(m.device.Host("conv-src2.wav"), PcmWav(1, 8000, 16, TestSignal(1, 8000, 8.0, 22)));
    ASSERT_TRUE(RunTool("cd '" + dir + "' && sox conv-src1.wav -e ima-adpcm conv-ima.wav && " +
                        "sox conv-src2.wav -e gsm-full-rate conv-gsm.wav"));
    m.device.Write("conv-51.wav", PcmWav(6, 22050, 16, TestSignal(6, 22050, 3.0, 23)));
    struct Case {
        const char* name;
        int outputChannels;
    };
    for (const Case c : {Case{"conv-ima.wav", 2}, Case{"conv-gsm.wav", 1}, Case{"conv-51.wav", 2}}) {
        SCOPED_TRACE(c.name);
        const std::u16string path = TempDevice::Device(c.name);
        std::map<std::int32_t, Bytes> fresh;
        fresh[0] = FreshFrom(path, 0);
        ASSERT_FALSE(fresh[0].empty());

        MessageLog log;
        auto engine = NewEngine(log);
        const auto out = m.device.Host(std::string("seeks-") + c.name);
        UseBackend("file:" + out.string());
        ASSERT_TRUE(engine->Open(path.c_str()));
        const std::int32_t duration = engine->GetDuration();
        std::vector<std::int32_t> targets = {0};
        std::mt19937 random(7);
        ASSERT_TRUE(engine->Play());
        for (int i = 0; i < 40 && engine->GetState() != PlayState::Stopped; ++i) {
            // Half the seeks while paused (the thread fills the ring meanwhile), half while playing.
            const bool pause = i % 2 == 0;
            if (pause) engine->TogglePause();
            const auto ms = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(duration - 300));
            if (engine->Seek(ms)) targets.push_back(ms);
            if (pause) engine->TogglePause();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 400));
        }
        if (engine->GetState() == PlayState::Paused) engine->TogglePause();
        ASSERT_TRUE(log.WaitForStop());
        const PlayedWav got = ReadPlayedWav(out);
        ASSERT_EQ(got.channels, c.outputChannels);

        std::vector<Bytes> tails;
        for (const std::int32_t ms : targets) {
            if (!fresh.count(ms)) fresh[ms] = FreshFrom(path, ms);
            ASSERT_FALSE(fresh[ms].empty());
            tails.push_back(fresh[ms]);
        }
        std::string why;
        const int last = LastWholeSegment(got.pcm, tails, why);
        ASSERT_GE(last, 0) << why << " (" << targets.size() - 1 << " seeks)";
        if (static_cast<std::size_t>(last) + 1 == tails.size()) continue;
        // The seeks after the last one played came as the run ended (or after): the next run
        // starts from the last of them.
        const auto again = m.device.Host(std::string("seeks-again-") + c.name);
        UseBackend("file:" + again.string());
        const std::size_t from = log.entries.size();
        ASSERT_TRUE(engine->Play());
        ASSERT_TRUE(log.WaitForStop(from));
        EXPECT_TRUE(ReadPlayedWav(again).pcm == tails.back())
            << "the seek to " << targets.back() << " ms returned true, but neither the run went on from it "
            << "nor does the next run start there (" << targets.size() - 1 << " seeks)";
    }
}

// A seek that comes while the run ends (its last block played, the device about to close)
// returns true: the run must go on from it, never end as if it had not come. GSM decodes each
// seek's audio with the codec's history started anew, so the audio of the last seek differs from
// the same stretch played on from an earlier seek.
TEST(SeekWhileConverting, ASeekAsTheRunEndsIsHonoured) {
    EngineMedia& m = Media();
    const std::string dir = m.device.Host("").string();
    WriteFile(m.device.Host("edge-src.wav"), PcmWav(1, 8000, 16, TestSignal(1, 8000, 0.5, 24)));
    ASSERT_TRUE(RunTool("cd '" + dir + "' && sox edge-src.wav -e gsm-full-rate edge-gsm.wav"));
    const std::u16string path = TempDevice::Device("edge-gsm.wav");
    const std::int32_t targets[2] = {100, 250};
    const Bytes fresh[2] = {FreshFrom(path, targets[0]), FreshFrom(path, targets[1])};
    ASSERT_FALSE(fresh[0].empty());
    ASSERT_FALSE(fresh[1].empty());

    std::mt19937 random(11);
    for (int attempt = 0; attempt < 60; ++attempt) {
        SCOPED_TRACE(attempt);
        MessageLog log;
        auto engine = NewEngine(log);
        const auto out = m.device.Host("edge-" + std::to_string(attempt) + ".wav");
        UseBackend("file:" + out.string());
        ASSERT_TRUE(engine->Open(path.c_str()));
        ASSERT_TRUE(engine->Play());
        // Seeks one after another until the run ends between two of them (or for at most 50 ms).
        int last = -1;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        for (int i = 0; engine->GetState() != PlayState::Stopped && std::chrono::steady_clock::now() < until;
             ++i) {
            if (engine->Seek(targets[i % 2])) last = i % 2;
            const auto gap = std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 60);
            while (std::chrono::steady_clock::now() < gap) {
            }
        }
        ASSERT_TRUE(log.WaitForStop());
        if (last == -1) continue;  // the run ended before the first seek
        const Bytes got = ReadPlayedWav(out).pcm;
        const Bytes& want = fresh[last];
        if (got.size() >= want.size() &&
            std::equal(want.begin(), want.end(), got.end() - static_cast<std::ptrdiff_t>(want.size()))) {
            continue;  // the run went on from it
        }
        // Not played: then it came after the run's end, and the next run starts from it.
        const auto again = m.device.Host("edge-again-" + std::to_string(attempt) + ".wav");
        UseBackend("file:" + again.string());
        const std::size_t from = log.entries.size();
        ASSERT_TRUE(engine->Play());
        ASSERT_TRUE(log.WaitForStop(from));
        ASSERT_TRUE(ReadPlayedWav(again).pcm == want)
            << "the seek to " << targets[last] << " ms returned true, but neither the run went on from "
            << "it nor does the next run start there";
    }
}

}  // namespace
