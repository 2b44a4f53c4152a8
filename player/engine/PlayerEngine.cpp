// The engine's operations on the caller's thread: open, close, play, stop, pause, seek and the
// queries.
#include "engine/PlayerEngine.h"

#include <algorithm>

#include "engine/Id3v2.h"
#include "engine/Mp3Duration.h"
#include "engine/Mp3Probe.h"
#include "engine/Mp3Seek.h"
#include "platform/text.h"

PlayerEngine::PlayerEngine() : startedEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

PlayerEngine::~PlayerEngine() {
    LockHold api(apiLock_);
    EndRunLocked();
    CloseSourceLocked();
}

void PlayerEngine::SetNotifyWindow(HWND window) {
    notifyWindow_.store(window);
    postedLevels_.store(-1);
}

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
        if (postedLevels_.exchange(levels) == levels && levels != 0) return;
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
    source_.Close();
    ogg_.reset();
    oggMix_.reset();
    wav_.Release();
    mp3Info_ = Mp3StreamInfo{};
    version_ = layer_ = channels_ = sampleRate_ = bitrate_ = frameLength_ = samplesPerFrame_ = 0;
    path_.clear();
    totalSamples_ = 0;
    kind_ = SourceKind::None;
}

bool PlayerEngine::OpenMp3(LPCWSTR path) {
    if (!IsMp3File(path) || !source_.Open(path)) return false;
    Mp3StreamInfo info{};
    if (!ScanMp3Duration(source_, info) || info.format.sampleRate <= 0 || info.format.samplesPerFrame <= 0) {
        source_.Close();
        return false;
    }
    mp3Info_ = info;
    version_ = info.format.version;
    layer_ = info.format.layer;
    channels_ = info.format.channels;
    sampleRate_ = info.format.sampleRate;
    bitrate_ = info.format.bitrate;
    frameLength_ = info.format.frameLength;
    samplesPerFrame_ = info.format.samplesPerFrame;
    totalSamples_ = info.totalSamples;
    kind_ = SourceKind::Mp3File;
    RewindSource();
    return true;
}

bool PlayerEngine::OpenOgg(LPCWSTR path) {
    std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(path);
    if (!ogg || ogg->TotalSamples() <= 0) return false;
    OggStreamInfo info{};
    if (!ogg->GetInfo(info) || info.rate <= 0) return false;
    channels_ = static_cast<std::uint32_t>(info.channels);
    if (info.channels > 2) {
        // Played down-mixed to stereo.
        oggMix_ = DownMix::ForVorbis(info.channels);
        if (!oggMix_) return false;
        channels_ = 2;
    }
    sampleRate_ = static_cast<std::uint32_t>(info.rate);
    bitrate_ = static_cast<std::uint32_t>(std::max(info.bitrateNominal, 0) / 1000);
    totalSamples_ = static_cast<std::uint32_t>(ogg->TotalSamples());
    ogg_ = std::move(ogg);
    kind_ = SourceKind::OggFile;
    return true;
}

bool PlayerEngine::OpenWav(LPCWSTR path) {
    WavOpenResult result{};
    if (!source_.Open(path) || !wav_.Open(source_, result)) {
        source_.Close();
        return false;
    }
    channels_ = result.channels;
    sampleRate_ = result.sampleRate;
    bitrate_ = result.bitrate;
    totalSamples_ = result.totalSamples;
    kind_ = SourceKind::WaveFile;
    RewindSource();
    return true;
}

bool PlayerEngine::Open(LPCWSTR path) {
    LockHold api(apiLock_);
    EndRunLocked();
    positionBase_.store(0);
    restartPending_.store(false);
    flushPending_.store(false);
    stopRequested_.store(false);
    CloseSourceLocked();
    if (path == nullptr) return false;
    const std::size_t length = text::Length(path);
    if (length == 0 || length >= MAX_PATH) return false;
    if (OpenMp3(path) || OpenOgg(path) || OpenWav(path)) {
        path_.assign(path, length);
        return true;
    }
    CloseSourceLocked();
    return false;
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

void PlayerEngine::RewindSource() {
    LockHold decode(decodeLock_);
    std::uint32_t frame = 0;
    switch (kind_) {
        case SourceKind::Mp3File:
            // At the audio, past an ID3v2 tag, whose bytes could otherwise pass for frames.
            source_.Seek(mp3Info_.audioStart, FILE_BEGIN);
            break;
        case SourceKind::OggFile:
            ogg_->SeekSample(0);
            break;
        case SourceKind::WaveFile:
            wav_.Seek(source_, 0, frame);
            break;
        case SourceKind::None:
            return;
    }
    // Committed like a seek to the start: the next run begins with a flush, which also drops
    // what the conversion stream kept of an unfinished source block.
    CommitSeek(0);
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
    positionBase_.store(0);
    restartPending_.store(false);
    flushPending_.store(false);
    RewindSource();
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

void PlayerEngine::CommitSeek(std::uint32_t frame) {
    positionBase_.store(frame);
    flushPending_.store(true);
    output_.Reset();
}

bool PlayerEngine::Seek(std::int32_t ms) {
    LockHold api(apiLock_);
    if (kind_ == SourceKind::None) return false;
    ms = std::max(ms, 0);
    if (ms >= GetDuration()) return false;
    LockHold decode(decodeLock_);
    switch (kind_) {
        case SourceKind::Mp3File: {
            Mp3SeekTarget target{};
            if (!FindMp3SeekTarget(source_, mp3Info_, ms, target)) return false;
            CommitSeek(target.frame);
            return true;
        }
        case SourceKind::OggFile: {
            const std::int64_t target = std::int64_t{ms} * sampleRate_ / 1000;
            if (!ogg_->SeekSample(target)) return false;
            CommitSeek(static_cast<std::uint32_t>(ogg_->TellSample()));
            return true;
        }
        case SourceKind::WaveFile: {
            std::uint32_t frame = 0;
            if (!wav_.Seek(source_, ms, frame)) return false;
            CommitSeek(frame);
            return true;
        }
        case SourceKind::None:
            break;
    }
    return false;
}

std::int32_t PlayerEngine::GetDuration() const {
    if (sampleRate_ == 0) return 0;
    return static_cast<std::int32_t>(static_cast<double>(totalSamples_) / sampleRate_ * 1000.0);
}

std::int32_t PlayerEngine::GetPosition() {
    LockHold api(apiLock_);
    if (sampleRate_ == 0) return 0;
    double ms = static_cast<double>(positionBase_.load()) * 1000.0 / sampleRate_;
    if (const std::uint32_t outputRate = outputRate_.load()) {
        ms += static_cast<double>(output_.PlayedSamples()) * 1000.0 / outputRate;
    }
    return static_cast<std::int32_t>(ms);
}

void PlayerEngine::GetFormatInfo(FormatInfo& info) const {
    if (kind_ == SourceKind::None) return;
    info.version = version_;
    info.layer = layer_;
    info.channels = channels_;
    info.sampleRate = sampleRate_;
    info.bitrate = bitrate_;
    info.durationMs = static_cast<std::uint32_t>(GetDuration());
}

bool PlayerEngine::GetTrackInfo(TrackInfo& info) const {
    switch (kind_) {
        case SourceKind::Mp3File:
            return ReadMp3Tags(path_.c_str(), info);
        case SourceKind::OggFile: {
            OggComments comments;
            if (!ogg_->GetComments(comments)) return false;
            text::Copy(info.title, TRACK_FIELD_UNITS, comments.title);
            text::Copy(info.artist, TRACK_FIELD_UNITS, comments.artist);
            text::Copy(info.album, TRACK_FIELD_UNITS, comments.album);
            return true;
        }
        default:
            return false;
    }
}

bool PlayerEngine::ReadFileTrackInfo(LPCWSTR path, TrackInfo& info) {
    return IsMp3File(path) && ReadMp3Tags(path, info);
}
