// Thousands of random operations against a playing engine on the fast and null backends: no
// deadlock, and the messages keep the promised order (levels 0, 0 right before every final
// state message; state changes in a valid sequence; nothing for a run ended without a notify
// window). TOVREL_ENGINE_STRESS_OPS makes the run longer (default 1500 operations).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "EngineMedia.h"

namespace {

// Aborts the program if the test does not finish in time: a deadlock shows as a failure with a
// message instead of a hung test binary.
class Watchdog {
public:
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
                  std::fprintf(stderr, "engine stress: no progress for %d s (deadlock?)\n", seconds);
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;
};

// Checks the engine's messages as they arrive.
class OrderCheck {
public:
    explicit OrderCheck(MessageLog& log) : log_(log) {}
    void Check() {
        log_.Pump();
        for (; next_ < log_.entries.size(); ++next_) {
            const MessageLog::Entry& e = log_.entries[next_];
            if (e.message == ENGINE_MSG_LEVELS) {
                lastWasZeroLevels_ = e.wParam == 0 && e.lParam == 0;
                ASSERT_LE(e.wParam, 100u);
                ASSERT_LE(e.lParam, 100);
                continue;
            }
            const auto to = static_cast<PlayState>(e.wParam);
            switch (to) {
                case PlayState::Stopped:
                    ASSERT_TRUE(lastWasZeroLevels_)
                        << "state 0 without levels 0, 0 right before it, message " << next_;
                    ASSERT_NE(state_, PlayState::Stopped) << "message " << next_;
                    break;
                case PlayState::Playing:
                    ASSERT_NE(state_, PlayState::Playing) << "message " << next_;
                    break;
                case PlayState::Paused:
                    ASSERT_EQ(state_, PlayState::Playing) << "message " << next_;
                    break;
            }
            state_ = to;
            lastWasZeroLevels_ = false;
        }
        ASSERT_EQ(log_.strays, 0) << "an engine message was posted to no window";
    }
    // After a run was ended with no notify window: its final message went nowhere.
    void StoppedSilently() { state_ = PlayState::Stopped; }
    PlayState State() const { return state_; }

private:
    MessageLog& log_;
    std::size_t next_ = 0;
    PlayState state_ = PlayState::Stopped;
    bool lastWasZeroLevels_ = false;
};

TEST(EngineStress, RandomOperations) {
    EngineMedia& m = Media();
    ASSERT_TRUE(m.encoded);
    const std::string base = std::string(TOVREL_TEST_DATA) + "/engine/";
    m.device.Write("stress-ima.wav", ReadFile(base + "ima_stereo.wav"));
    m.device.Write("stress-junk.mp3", Bytes(3000, 0x5A));
    const std::vector<std::u16string> files = {TempDevice::Device("long.mp3"),
                                               TempDevice::Device("short.mp3"),
                                               TempDevice::Device("long.ogg"),
                                               TempDevice::Device("short.ogg"),
                                               TempDevice::Device("short.wav"),
                                               TempDevice::Device("mono22.wav"),
                                               TempDevice::Device("stress-ima.wav"),
                                               TempDevice::Device("stress-junk.mp3"),
                                               u"\\missing.ogg"};

    int ops = 1500;
    if (const char* env = std::getenv("TOVREL_ENGINE_STRESS_OPS")) ops = std::max(1, std::atoi(env));
    Watchdog watchdog(120 + ops / 20);
    std::mt19937 random(12345);

    auto engineOwner = std::make_unique<PlayerEngine>();  // on the heap: see EngineTestSupport.h
    PlayerEngine& engine = *engineOwner;
    MessageLog log;
    OrderCheck order(log);
    engine.SetNotifyWindow(log.Window());
    for (int i = 0; i < ops; ++i) {
        if (i % 100 == 0) UseBackend((i / 100) % 2 ? "null" : "fast");
        const unsigned pick = random() % 100;
        if (pick < 14) {
            engine.Open(files[random() % files.size()].c_str());
        } else if (pick < 34) {
            engine.Play();
        } else if (pick < 50) {
            engine.TogglePause();
        } else if (pick < 70) {
            const std::int32_t duration = engine.GetDuration();
            engine.Seek(duration > 0 ? static_cast<std::int32_t>(random() % (duration + 100)) - 50 : 0);
        } else if (pick < 78) {
            engine.Stop();
        } else if (pick < 82) {
            engine.Close();
        } else if (pick < 86) {
            // As the player control does it: no messages wanted for a run it ends itself.
            engine.SetNotifyWindow(nullptr);
            engine.Stop();
            order.Check();
            order.StoppedSilently();
            engine.SetNotifyWindow(log.Window());
        } else if (pick < 92) {
            engine.GetPosition();
            TrackInfo track;
            engine.GetTrackInfo(track);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        }
        order.Check();
        if (HasFatalFailure()) return;
    }
    engine.Close();
    order.Check();
    EXPECT_EQ(engine.GetState(), PlayState::Stopped);
    EXPECT_EQ(order.State(), PlayState::Stopped);
}

}  // namespace
