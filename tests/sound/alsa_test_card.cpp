// A sound card for tests, as an ALSA plug-in (type "tovreltest"), since the machines here have
// none. It plays in real time from the monotonic clock, so a writer that falls behind meets a
// real underrun, which ALSA reports as such; it records what it played; and it can answer "busy"
// at open, as a card held by another program does. Its descriptor wakes a poller as a card's
// driver does: at the period interrupt where the card has room for avail_min frames, not at
// every period.
//
// Configuration keys: file (raw output, appended), xruns (a file that gets one line per underrun),
// busy (true: every open fails with EBUSY).
#include <alsa/asoundlib.h>
#include <alsa/pcm_external.h>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct TestCard {
    snd_pcm_ioplug_t io{};
    int timerFd = -1;
    std::string outPath;
    std::string xrunPath;
    std::FILE* out = nullptr;
    snd_pcm_uframes_t boundary = 0;
    snd_pcm_uframes_t availMin = 1;
    bool running = false;
    Clock::time_point started;
    std::uint64_t consumedAtStart = 0;
    std::uint64_t written = 0;   // frames taken since prepare
    std::uint64_t consumed = 0;  // frames played since prepare

    ~TestCard() {
        if (out) std::fclose(out);
        if (timerFd >= 0) close(timerFd);
    }
    TestCard() = default;
    TestCard(const TestCard&) = delete;
    TestCard& operator=(const TestCard&) = delete;
};

TestCard* Card(snd_pcm_ioplug_t* io) { return static_cast<TestCard*>(io->private_data); }

// Advances the played position by the clock; false when the card ran out of data (underrun).
bool Advance(TestCard* card) {
    if (!card->running) return true;
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - card->started);
    std::uint64_t due =
        card->consumedAtStart + static_cast<std::uint64_t>(elapsed.count()) * card->io.rate / 1000000;
    if (due > card->written) {
        card->consumed = card->written;
        return false;
    }
    card->consumed = due;
    return true;
}

// Frames the card has room for now.
std::uint64_t Room(TestCard* card) {
    Advance(card);
    const std::uint64_t buffer = card->io.buffer_size;
    return buffer - std::min<std::uint64_t>(card->written - card->consumed, buffer);
}

// Arms the descriptor for the period interrupt at which the card will have room for avail_min
// frames: at once if it has, never while it does not play.
void ArmInterrupt(TestCard* card) {
    itimerspec due{};  // all zero: disarmed
    int flags = 0;
    if (Room(card) >= card->availMin) {
        due.it_value.tv_nsec = 1;
    } else if (card->running && card->io.period_size > 0 && card->io.rate > 0) {
        const std::uint64_t period = card->io.period_size;
        const std::uint64_t target = card->written + card->availMin - card->io.buffer_size;
        const std::uint64_t periods = (target - card->consumedAtStart + period - 1) / period;
        const auto at = card->started + std::chrono::microseconds(periods * period * 1000000 / card->io.rate);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
        due.it_value = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        flags = TFD_TIMER_ABSTIME;  // steady_clock is CLOCK_MONOTONIC
    }
    timerfd_settime(card->timerFd, flags, &due, nullptr);
}

int Start(snd_pcm_ioplug_t* io) {
    TestCard* card = Card(io);
    card->running = true;
    card->started = Clock::now();
    card->consumedAtStart = card->consumed;
    ArmInterrupt(card);
    return 0;
}

int Stop(snd_pcm_ioplug_t* io) {
    TestCard* card = Card(io);
    Advance(card);
    card->running = false;
    ArmInterrupt(card);
    return 0;
}

int Pause(snd_pcm_ioplug_t* io, int enable) { return enable ? Stop(io) : Start(io); }

snd_pcm_sframes_t Pointer(snd_pcm_ioplug_t* io) {
    TestCard* card = Card(io);
    if (!Advance(card)) {
        card->running = false;
        if (std::FILE* f = std::fopen(card->xrunPath.c_str(), "a")) {
            std::fputs("xrun\n", f);
            std::fclose(f);
        }
        return -EPIPE;
    }
    return static_cast<snd_pcm_sframes_t>(card->consumed % card->boundary);
}

snd_pcm_sframes_t Transfer(snd_pcm_ioplug_t* io, const snd_pcm_channel_area_t* areas,
                           snd_pcm_uframes_t offset, snd_pcm_uframes_t size) {
    TestCard* card = Card(io);
    const std::size_t frameBytes = static_cast<std::size_t>(areas[0].step / 8);
    const auto* data = static_cast<const char*>(areas[0].addr) + areas[0].first / 8 + offset * frameBytes;
    if (card->out) std::fwrite(data, frameBytes, size, card->out);
    card->written += size;
    ArmInterrupt(card);
    return static_cast<snd_pcm_sframes_t>(size);
}

int Prepare(snd_pcm_ioplug_t* io) {
    TestCard* card = Card(io);
    card->running = false;
    card->written = card->consumed = card->consumedAtStart = 0;
    if (card->out) std::fflush(card->out);
    ArmInterrupt(card);
    return 0;
}

int SwParams(snd_pcm_ioplug_t* io, snd_pcm_sw_params_t* params) {
    TestCard* card = Card(io);
    int err = snd_pcm_sw_params_get_boundary(params, &card->boundary);
    if (err >= 0) err = snd_pcm_sw_params_get_avail_min(params, &card->availMin);
    card->availMin = std::max<snd_pcm_uframes_t>(card->availMin, 1);
    ArmInterrupt(card);
    return err;
}

int PollRevents(snd_pcm_ioplug_t* io, pollfd* pfd, unsigned int nfds, unsigned short* revents) {
    *revents = 0;
    if (nfds == 1 && (pfd[0].revents & POLLIN)) {
        std::uint64_t ticks;
        [[maybe_unused]] ssize_t n = read(pfd[0].fd, &ticks, sizeof ticks);
        TestCard* card = Card(io);
        if (Room(card) >= card->availMin) *revents = POLLOUT;
        ArmInterrupt(card);
    }
    return 0;
}

int Close(snd_pcm_ioplug_t* io) {
    std::unique_ptr<TestCard> card(Card(io));
    return 0;
}

const snd_pcm_ioplug_callback_t kCallbacks = [] {
    snd_pcm_ioplug_callback_t c{};
    c.start = Start;
    c.stop = Stop;
    c.pointer = Pointer;
    c.transfer = Transfer;
    c.close = Close;
    c.sw_params = SwParams;
    c.prepare = Prepare;
    c.pause = Pause;
    c.poll_revents = PollRevents;
    return c;
}();

int SetConstraints(snd_pcm_ioplug_t* io) {
    static const unsigned accesses[] = {SND_PCM_ACCESS_RW_INTERLEAVED};
    static const unsigned formats[] = {SND_PCM_FORMAT_U8, SND_PCM_FORMAT_S16_LE, SND_PCM_FORMAT_S24_3LE,
                                       SND_PCM_FORMAT_S32_LE};
    int err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_ACCESS, 1, accesses);
    if (err >= 0) err = snd_pcm_ioplug_set_param_list(io, SND_PCM_IOPLUG_HW_FORMAT, 4, formats);
    if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_CHANNELS, 1, 2);
    if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_RATE, 4000, 192000);
    if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIOD_BYTES, 64, 64 * 1024);
    if (err >= 0) err = snd_pcm_ioplug_set_param_minmax(io, SND_PCM_IOPLUG_HW_PERIODS, 2, 64);
    return err;
}

}  // namespace

extern "C" SND_PCM_PLUGIN_DEFINE_FUNC(tovreltest) {
    (void)root;
    std::string outPath;
    std::string xrunPath = "/dev/null";
    bool busy = false;
    snd_config_iterator_t i;
    snd_config_iterator_t next;
    snd_config_for_each(i, next, conf) {
        snd_config_t* n = snd_config_iterator_entry(i);
        const char* id;
        if (snd_config_get_id(n, &id) < 0) continue;
        const char* text = nullptr;
        if (!std::strcmp(id, "comment") || !std::strcmp(id, "type") || !std::strcmp(id, "hint")) continue;
        if (!std::strcmp(id, "file") && snd_config_get_string(n, &text) == 0) {
            outPath = text;
        } else if (!std::strcmp(id, "xruns") && snd_config_get_string(n, &text) == 0) {
            xrunPath = text;
        } else if (!std::strcmp(id, "busy")) {
            busy = snd_config_get_bool(n) > 0;
        } else {
            return -EINVAL;
        }
    }
    if (busy) return -EBUSY;
    if (stream != SND_PCM_STREAM_PLAYBACK) return -EINVAL;

    auto card = std::make_unique<TestCard>();
    card->outPath = outPath;
    card->xrunPath = xrunPath;
    if (!outPath.empty() && !(card->out = std::fopen(outPath.c_str(), "ab"))) return -errno;
    card->timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (card->timerFd < 0) return -errno;

    card->io.version = SND_PCM_IOPLUG_VERSION;
    card->io.name = "tovrel test card";
    card->io.flags = SND_PCM_IOPLUG_FLAG_BOUNDARY_WA | SND_PCM_IOPLUG_FLAG_MONOTONIC;
    card->io.poll_fd = card->timerFd;
    card->io.poll_events = POLLIN;
    card->io.mmap_rw = 0;
    card->io.callback = &kCallbacks;
    card->io.private_data = card.get();
    int err = snd_pcm_ioplug_create(&card->io, name, stream, mode);
    if (err < 0) return err;
    TestCard* owned = card.release();  // Close frees it from now on
    err = SetConstraints(&owned->io);
    if (err < 0) {
        snd_pcm_ioplug_delete(&owned->io);
        return err;
    }
    *pcmp = owned->io.pcm;
    return 0;
}

extern "C" {
SND_PCM_PLUGIN_SYMBOL(tovreltest)
}
