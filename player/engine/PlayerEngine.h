// The playback engine: one source at a time (MP3, Ogg Vorbis or RIFF WAVE), played on a
// playback thread of its own per run, with its state and output levels posted to a window.
//
// Threads. Every public operation is called from one thread, the caller's (the item window's).
// The engine adds one playback thread per run (a successful Play until the end of the data, a
// failure or a stop); the wave device's callback touches only the WaveOutput.
// Locks, in this order: apiLock_ (public operations that change or read the run) -> seekLock_
// (the seek or rewind a caller recorded and its commit by the playback thread) -> stateLock_
// (the state and the pause/restart decisions) -> the WaveOutput's device lock. The source's
// decoding state is the playback thread's while a run exists: a caller's Seek only checks the
// target (PlaybackSource::SeekTarget) and records it; the thread repositions the source at its
// next pass. The playback thread never takes apiLock_ and never holds a lock while it waits for
// a block or sleeps, so the caller may hold apiLock_ while it waits for the thread to end (stop
// handshake) or to start. Messages are only ever posted, never sent.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

#include "audio/WaveOutput.h"
#include "decoders/common/TrackInfo.h"
#include "engine/EngineTypes.h"
#include "engine/PlaybackSource.h"
#include "platform/handles.h"
#include "platform/messages.h"
#include "platform/sync.h"

class PlayerEngine {
public:
    // Create: stopped, nothing open, no notify window.
    PlayerEngine();
    // Destroy: ends any run and closes the source.
    ~PlayerEngine();
    PlayerEngine(const PlayerEngine&) = delete;
    PlayerEngine& operator=(const PlayerEngine&) = delete;

    // Where ENGINE_MSG_STATE and ENGINE_MSG_LEVELS go from now on; null: nowhere. A caller that
    // does not want the end-of-run messages of a run it ends clears it first.
    void SetNotifyWindow(HWND window);

    // Ends any run, closes the current source and opens path (device path): MP3 first, then Ogg
    // Vorbis, then WAV. Never starts playback. False leaves nothing open.
    bool Open(LPCWSTR path);
    // The same, and on failure why (on success: OpenError::None).
    bool Open(LPCWSTR path, OpenFailure& why);
    // Ends any run and closes the source.
    void Close();
    // Stopped: starts a run and waits until its output device is open (true) or the run failed
    // (false). Paused: resumes (true). Playing or nothing open: false.
    bool Play();
    // Ends any run; the source stays open and rewound, so the next Play starts at the beginning.
    void Stop();
    // Playing <-> Paused; nothing while stopped or with nothing open.
    void TogglePause();
    // Repositions to ms (negative counts as 0) in any state; false at or beyond the duration or
    // when the source cannot be positioned there. After a successful seek only audio from the
    // new position is heard; while stopped it positions the next run (a run that ends just as
    // the seek comes goes on from there, or leaves it for the next run).
    bool Seek(std::int32_t ms);

    std::int32_t GetDuration() const;
    // The time being heard; 0 with nothing open.
    std::int32_t GetPosition();
    // Unchanged with nothing open.
    void GetFormatInfo(FormatInfo& info) const;
    // MP3: its ID3v1 tag with the ID3v2 tag's fields over it; Ogg Vorbis: title, artist and album from its
    // comments. WAV and nothing open: false with the record unchanged. May run beside the playback thread.
    bool GetTrackInfo(TrackInfo& info) const;
    // True if the file is MP3 and has an ID3v1 or ID3v2 tag. Needs no engine.
    static bool ReadFileTrackInfo(LPCWSTR path, TrackInfo& info);
    PlayState GetState() const { return state_.load(); }
    SourceKind GetKind() const { return kind_; }
    // The open wave output device (the volume is set through it), or null.
    HWAVEOUT GetWaveDevice() const { return output_.DeviceHandle(); }

private:
    // What a caller (or the end of a run) asks the playback thread to do to the source before
    // its next read; None: only the flush (after Open).
    enum class Reposition { None, Rewind, Seek };
    struct PendingSeek {
        Reposition kind = Reposition::None;
        std::int32_t ms = 0;
    };

    // Caller's thread, under apiLock_.
    void EndRunLocked();  // the stop handshake
    void CloseSourceLocked();
    void ResumeLocked();
    // Records a reposition landing on frame (the run's end records its rewind too).
    void RecordSeek(Reposition kind, std::int32_t ms, std::int64_t frame);

    // Playback thread (engine/PlaybackRun.cpp).
    static DWORD ThreadMain(void* engine);
    void Run(PlaybackSource& source);
    bool OpenOutput(PlaybackSource& source);
    bool AcquireBlock();
    void SendBlock(DWORD bytes);
    void RestartIfReady();
    void CommitSeek(PlaybackSource& source);  // the recorded reposition and the flush
    bool FinishRun(bool drain);               // false: a seek arrived while draining, the run goes on
    void Post(UINT message, WPARAM wParam, LPARAM lParam);

    // Owned objects. The source is opened and closed by the caller's thread while no playback
    // thread exists; during a run its decoding state is the thread's, as PlaybackSource says.
    std::unique_ptr<PlaybackSource> source_;
    WaveOutput output_;
    std::atomic<HWND> notifyWindow_{nullptr};
    // The levels last posted to notifyWindow_ (left in the high half), -1 for none.
    std::atomic<std::int64_t> postedLevels_{-1};
    // Playback thread only: when a level message was last posted.
    std::chrono::steady_clock::time_point levelsPostedAt_{};

    // Set by Open and Close (no thread running); read by everyone.
    StreamFormat format_{};
    SourceKind kind_ = SourceKind::None;

    // Caller's thread only.
    UniqueHandle thread_;
    UniqueHandle startedEvent_;
    // Set by every resume: wakes the playback thread if it waits for the end of its run (it may
    // have to restart the device, and the device's clock runs again).
    UniqueHandle resumeEvent_;

    // Shared between the caller's thread and the playback thread.
    std::atomic<PlayState> state_{PlayState::Stopped};  // changed under stateLock_
    std::atomic<std::int64_t> positionBase_{0};         // set with pending_ and by its commit
    std::atomic<std::uint32_t> outputRate_{0};
    std::atomic<std::uint32_t> outputBits_{0};
    std::atomic<bool> flushPending_{false};    // pending_ waits for the playback thread
    std::atomic<bool> restartPending_{false};  // changed under stateLock_
    std::atomic<bool> stopRequested_{false};

    // Playback thread only: the block being filled.
    WAVEHDR* block_ = nullptr;
    std::int32_t blockSize_ = 0;
    OutputBlock fill_;

    PendingSeek pending_;  // under seekLock_

    Lock apiLock_;
    Lock seekLock_;  // pending_, the flushPending_ that announces it, and its commit
    Lock stateLock_;
};
