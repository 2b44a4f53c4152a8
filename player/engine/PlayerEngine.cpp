// The engine's operations on the caller's thread: open, close, play, stop, pause, seek and the
// queries.
#include "engine/PlayerEngine.h"

#include <algorithm>

#include "decoders/mp3/Id3v2.h"
#include "decoders/mp3/Mp3Probe.h"
#include "engine/SourceTable.h"

PlayerEngine::PlayerEngine()
    : startedEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      resumeEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

PlayerEngine::~PlayerEngine() {
    LockHold api(apiLock_);
    EndRunLocked();
    CloseSourceLocked();
}

void PlayerEngine::SetNotifyWindow(HWND window) {
    notifyWindow_.store(window);
    postedLevels_.store(-1);
}

namespace {

constexpr std::chrono::milliseconds kLevelsInterval{20};

}  // namespace

void PlayerEngine::Post(UINT message, WPARAM wParam, LPARAM lParam) {
    // Without a window the message reaches nobody (a null window would mean "this thread").
    HWND window = notifyWindow_.load();
    if (window == nullptr) return;
    // Levels are the meter's latest reading: a waiting level message takes the new values in
    // place, so the window reads the latest when it gets there and a block written does not
    // mean a wake-up of the window's thread. The order with state messages is kept.
    if (message == ENGINE_MSG_LEVELS) {
        // Blocks come back several at a time, and the blocks written after them carry the same
        // levels: the window has those already (or will, from the waiting message), so only a
        // change is posted. The run's closing 0, 0 always is.
        const std::int64_t levels = (static_cast<std::int64_t>(wParam & 0xFFFFFFFFu) << 32) |
                                    static_cast<std::int64_t>(static_cast<std::uint32_t>(lParam));
        if (postedLevels_.load() == levels && levels != 0) return;
        // No meter is shown faster than a display refreshes: in real time the levels change
        // every couple of blocks (about 0.2 s) and are never held back, but the immediate
        // backends play minutes in a second. A change held back goes out with the first block
        // after the interval; silence (the run's start and its closing 0, 0) never waits.
        if (levels != 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now - levelsPostedAt_ < kLevelsInterval) return;
            levelsPostedAt_ = now;
        }
        postedLevels_.store(levels);
        PostLatestMessage(window, message, wParam, lParam);
    } else {
        PostMessageW(window, message, wParam, lParam);
    }
}

void PlayerEngine::EndRunLocked() {
    if (!thread_) return;
    stopRequested_.store(true);
    // Frees every block: a thread waiting in AcquireBlock wakes, a draining one sees AllDone.
    output_.Reset();
    WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
}

void PlayerEngine::CloseSourceLocked() {
    {
        LockHold seek(seekLock_);
        pending_ = PendingSeek{};
    }
    source_.reset();
    format_ = StreamFormat{};
    kind_ = SourceKind::None;
}

bool PlayerEngine::Open(LPCWSTR path) {
    OpenFailure why;
    return Open(path, why);
}

bool PlayerEngine::Open(LPCWSTR path, OpenFailure& why) {
    LockHold api(apiLock_);
    EndRunLocked();
    positionBase_.store(0);
    restartPending_.store(false);
    flushPending_.store(false);
    stopRequested_.store(false);
    CloseSourceLocked();
    OpenedSource opened = OpenSource(path);
    why = opened.failure;
    if (!opened.source) return false;
    source_ = std::move(opened.source);
    format_ = source_->Format();
    kind_ = opened.kind;
    // The source stands at its start; the first run begins with a flush.
    RecordSeek(Reposition::None, 0, 0);
    return true;
}

void PlayerEngine::Close() {
    LockHold api(apiLock_);
    EndRunLocked();
    positionBase_.store(0);
    restartPending_.store(false);
    flushPending_.store(false);
    stopRequested_.store(false);
    CloseSourceLocked();
}

bool PlayerEngine::Play() {
    LockHold api(apiLock_);
    if (kind_ == SourceKind::None) return false;
    switch (state_.load()) {
        case PlayState::Paused:
            ResumeLocked();
            return true;
        case PlayState::Playing:
            return false;
        case PlayState::Stopped:
            break;
    }
    EndRunLocked();
    ResetEvent(startedEvent_.get());
    // Cleared here rather than by the thread: only a caller holding apiLock_ sets it, so no stop
    // can be lost between the thread's start and its first look.
    stopRequested_.store(false);
    DWORD id = 0;
    thread_.reset(CreateThread(nullptr, 0, &PlayerEngine::ThreadMain, this, 0, &id));
    if (!thread_) return false;
    SetThreadPriority(thread_.get(), THREAD_PRIORITY_ABOVE_NORMAL);
    HANDLE waitFor[2] = {startedEvent_.get(), thread_.get()};
    return WaitForMultipleObjects(2, waitFor, FALSE, INFINITE) == WAIT_OBJECT_0;
}

void PlayerEngine::Stop() {
    LockHold api(apiLock_);
    EndRunLocked();
    stopRequested_.store(false);
    restartPending_.store(false);
    // Also over a seek left for the next run: the next Play starts at the beginning.
    if (source_) RecordSeek(Reposition::Rewind, 0, 0);
}

void PlayerEngine::ResumeLocked() {
    LockHold state(stateLock_);
    if (state_.load() != PlayState::Paused) return;
    state_.store(PlayState::Playing);
    Post(ENGINE_MSG_STATE, static_cast<WPARAM>(PlayState::Playing), 0);
    // The device plays once the whole ring is queued; the playback thread restarts it when it
    // queues the last free block, or while it drains.
    if (output_.QueuedCount() >= output_.BlockCount()) {
        output_.SetPaused(false);
        restartPending_.store(false);
    } else {
        restartPending_.store(true);
    }
    SetEvent(resumeEvent_.get());
}

void PlayerEngine::TogglePause() {
    LockHold api(apiLock_);
    if (kind_ == SourceKind::None) return;
    if (state_.load() == PlayState::Paused) {
        ResumeLocked();
        return;
    }
    LockHold state(stateLock_);
    if (state_.load() != PlayState::Playing) return;
    state_.store(PlayState::Paused);
    Post(ENGINE_MSG_STATE, static_cast<WPARAM>(PlayState::Paused), 0);
    output_.SetPaused(true);
    restartPending_.store(false);
}

void PlayerEngine::RecordSeek(Reposition kind, std::int32_t ms, std::int64_t frame) {
    LockHold seek(seekLock_);
    pending_ = {kind, ms};
    positionBase_.store(frame);
    flushPending_.store(true);
    // What is queued from before stops at once; the thread's flush resets the device again.
    output_.Reset();
}

bool PlayerEngine::Seek(std::int32_t ms) {
    LockHold api(apiLock_);
    if (kind_ == SourceKind::None) return false;
    ms = std::max(ms, 0);
    if (ms >= GetDuration()) return false;
    std::int64_t frame = 0;
    if (!source_->SeekTarget(ms, frame)) return false;
    RecordSeek(Reposition::Seek, ms, frame);
    return true;
}

std::int32_t PlayerEngine::GetDuration() const {
    if (format_.sampleRate == 0) return 0;
    const double ms = static_cast<double>(format_.totalSamples) / format_.sampleRate * 1000.0;
    return static_cast<std::int32_t>(std::min(ms, 2147483647.0));
}

std::int32_t PlayerEngine::GetPosition() {
    LockHold api(apiLock_);
    if (format_.sampleRate == 0) return 0;
    double ms = static_cast<double>(positionBase_.load()) * 1000.0 / format_.sampleRate;
    if (const std::uint32_t outputRate = outputRate_.load()) {
        ms += static_cast<double>(output_.PlayedSamples()) * 1000.0 / outputRate;
    }
    return static_cast<std::int32_t>(ms);
}

void PlayerEngine::GetFormatInfo(FormatInfo& info) const {
    if (kind_ == SourceKind::None) return;
    info.version = format_.version;
    info.layer = format_.layer;
    info.channels = format_.channels;
    info.sampleRate = format_.sampleRate;
    info.bitrate = format_.bitrate;
    info.durationMs = static_cast<std::uint32_t>(GetDuration());
}

bool PlayerEngine::GetTrackInfo(TrackInfo& info) const { return source_ && source_->GetTrackInfo(info); }

bool PlayerEngine::ReadFileTrackInfo(LPCWSTR path, TrackInfo& info) {
    return IsMp3File(path) && ReadMp3Tags(path, info);
}
