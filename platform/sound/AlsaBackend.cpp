// "alsa": a sound card through an ALSA device string ("default" reaches PipeWire or PulseAudio
// where they run). Non-blocking: the device thread polls ALSA's descriptors for room and
// estimates from the delay when the next block will have been heard.
//
// Position = frames written - the delay the PCM reports, so it never runs ahead of the sound.
// An underrun is recovered (the stream is prepared again) and counts what was written as played.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include <alsa/asoundlib.h>

#include "sound/WaveBackend.h"

namespace wave {
namespace {

// The card's buffer, and how low it may run before it wakes the writer for room. The writer
// tops the card up whenever its played blocks go back (a quarter of its ring, about 0.2 s of
// sound), so with this buffer the card asks for room only when the writer is late; a smaller
// buffer would wake it for room between those times as well.
constexpr unsigned kLatencyUs = 400000;
constexpr unsigned kLowWaterUs = 100000;

// alsa-lib prints its own diagnostics to stderr; a missing card is an expected answer here
// ("auto" falls back to "null" and says so in one line).
void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

snd_pcm_format_t AlsaFormat(unsigned bits) {
    switch (bits) {
        case 8:
            return SND_PCM_FORMAT_U8;
        case 16:
            return SND_PCM_FORMAT_S16_LE;
        case 24:
            return SND_PCM_FORMAT_S24_3LE;  // packed, as in WAV files
        case 32:
            return SND_PCM_FORMAT_S32_LE;
        default:
            return SND_PCM_FORMAT_UNKNOWN;
    }
}

class AlsaBackend final : public WaveBackend {
public:
    AlsaBackend(snd_pcm_t* pcm, unsigned rate) : pcm_(pcm), rate_(rate) {
        snd_pcm_hw_params_t* hw;
        snd_pcm_hw_params_alloca(&hw);
        if (snd_pcm_hw_params_current(pcm_, hw) == 0) canPause_ = snd_pcm_hw_params_can_pause(hw);
    }
    ~AlsaBackend() override {
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
    }
    AlsaBackend(const AlsaBackend&) = delete;
    AlsaBackend& operator=(const AlsaBackend&) = delete;

    bool WantsSamples() const override { return true; }

    std::uint64_t Writable() override {
        if (!running_) return 0;
        snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
        if (avail < 0) {
            Recover(static_cast<int>(avail));
            avail = snd_pcm_avail_update(pcm_);
        }
        return avail > 0 ? static_cast<std::uint64_t>(avail) : 0;
    }

    std::uint64_t Write(const std::uint8_t* data, std::uint64_t frames) override {
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_, data, frames);
        if (n == -EAGAIN) return 0;
        if (n < 0) {
            Recover(static_cast<int>(n));
            n = snd_pcm_writei(pcm_, data, frames);
            if (n < 0) return 0;
        }
        written_ += static_cast<std::uint64_t>(n);
        return static_cast<std::uint64_t>(n);
    }

    std::uint64_t Played() override {
        snd_pcm_sframes_t delay = 0;
        snd_pcm_state_t state = snd_pcm_state(pcm_);
        if (state == SND_PCM_STATE_XRUN) {
            Recover(-EPIPE);
        } else if (snd_pcm_delay(pcm_, &delay) < 0) {
            delay = static_cast<snd_pcm_sframes_t>(written_ - played_);
        }
        if (delay < 0) delay = 0;
        std::uint64_t d = std::min<std::uint64_t>(static_cast<std::uint64_t>(delay), written_);
        played_ = std::max(played_, written_ - d);
        return played_;
    }

    void SetRunning(bool running) override {
        if (running == running_) return;
        running_ = running;
        snd_pcm_state_t state = snd_pcm_state(pcm_);
        if (!running) {
            if (state != SND_PCM_STATE_RUNNING) return;
            if (canPause_ && snd_pcm_pause(pcm_, 1) == 0) return;
            // Without pause support the buffered sound is dropped; it counts as played.
            Played();
            snd_pcm_drop(pcm_);
            played_ = written_;
            snd_pcm_prepare(pcm_);
        } else if (state == SND_PCM_STATE_PAUSED) {
            if (snd_pcm_pause(pcm_, 0) < 0) Recover(-EPIPE);
        }
    }

    void Drop() override {
        snd_pcm_drop(pcm_);
        snd_pcm_prepare(pcm_);
        written_ = played_ = 0;
    }

    void NoMoreData() override {
        // A stream shorter than the start threshold would otherwise never start.
        if (running_ && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED && written_ > played_)
            snd_pcm_start(pcm_);
    }

    int WaitHintMs(std::uint64_t target) override {
        Played();
        if (target <= played_) return 0;
        if (!running_ || snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return -1;
        std::uint64_t ms = ((std::min(target, written_) - played_) * 1000 + rate_ - 1) / rate_;
        return static_cast<int>(std::clamp<std::uint64_t>(ms, 1, kLatencyUs / 1000));
    }

    int PollDescriptors(pollfd* fds, int capacity) override {
        int n = snd_pcm_poll_descriptors_count(pcm_);
        if (n <= 0 || n > capacity) return 0;
        return snd_pcm_poll_descriptors(pcm_, fds, static_cast<unsigned>(n));
    }

    void AfterPoll(pollfd* fds, int count) override {
        unsigned short revents = 0;
        snd_pcm_poll_descriptors_revents(pcm_, fds, static_cast<unsigned>(count), &revents);
        if (revents & POLLERR) Recover(-EPIPE);
    }

private:
    void Recover(int error) {
        if (error == -EPIPE || snd_pcm_state(pcm_) == SND_PCM_STATE_XRUN) {
            // Underrun: everything written has been played out.
            played_ = written_;
            snd_pcm_prepare(pcm_);
            return;
        }
        snd_pcm_recover(pcm_, error, 1);
    }

    snd_pcm_t* pcm_;
    std::uint64_t rate_;
    bool canPause_ = false;
    bool running_ = true;
    std::uint64_t written_ = 0;
    std::uint64_t played_ = 0;
};

// Room is signalled once the card holds less than kLowWaterUs (at most half its buffer), rather
// than at every period. Best effort: a device that refuses keeps ALSA's default.
void WakeWhenLow(snd_pcm_t* pcm, unsigned rate) {
    snd_pcm_uframes_t buffer = 0, period = 0;
    if (snd_pcm_get_params(pcm, &buffer, &period) < 0 || buffer == 0) return;
    const snd_pcm_uframes_t low = std::min<snd_pcm_uframes_t>(
        buffer / 2, static_cast<snd_pcm_uframes_t>(std::uint64_t{rate} * kLowWaterUs / 1000000));
    snd_pcm_sw_params_t* sw;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm, sw) < 0) return;
    if (snd_pcm_sw_params_set_avail_min(pcm, sw, std::max(buffer - low, period)) < 0) return;
    snd_pcm_sw_params(pcm, sw);
}

}  // namespace

BackendOpen OpenAlsaBackend(const PcmFormat& format, const std::string& deviceName) {
    snd_pcm_format_t alsaFormat = AlsaFormat(format.bits);
    if (alsaFormat == SND_PCM_FORMAT_UNKNOWN) return {nullptr, WAVERR_BADFORMAT};
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(&QuietAlsaErrors); });
    snd_pcm_t* pcm = nullptr;
    int err = snd_pcm_open(&pcm, deviceName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err == -EBUSY || err == -EAGAIN) return {nullptr, MMSYSERR_ALLOCATED};
    if (err < 0) return {nullptr, MMSYSERR_NODRIVER};
    err = snd_pcm_set_params(pcm, alsaFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels, format.rate, 1,
                             kLatencyUs);
    if (err < 0) {
        snd_pcm_close(pcm);
        return {nullptr, err == -EBUSY ? MMSYSERR_ALLOCATED : WAVERR_BADFORMAT};
    }
    WakeWhenLow(pcm, format.rate);
    return {std::make_unique<AlsaBackend>(pcm, format.rate), MMSYSERR_NOERROR};
}

}  // namespace wave
