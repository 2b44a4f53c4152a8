// The playback thread's frame of every run: opening the output, the block protocol, the flush
// after a seek and the end of a run. The per-kind loops are in Mp3Playback.cpp,
// OggPlayback.cpp and WavPlayback.cpp.
#include "engine/PlayerEngine.h"

DWORD PlayerEngine::ThreadMain(void* engine) {
    auto* self = static_cast<PlayerEngine*>(engine);
    switch (self->kind_) {
        case SourceKind::Mp3File:
            self->RunMp3();
            break;
        case SourceKind::OggFile:
            self->RunOgg();
            break;
        case SourceKind::WaveFile:
            self->RunWav();
            break;
        case SourceKind::None:
            self->FinishRun(false);
            break;
    }
    return 0;
}

bool PlayerEngine::OpenOutput(std::int32_t blockSize, std::int32_t channels, std::int32_t rate,
                              std::int32_t bits) {
    // Whole sample frames per block: the level meter reads each block from its first byte, and
    // a block that ended inside a frame would start the next one there.
    const std::int32_t frameBytes = channels * bits / 8;  // the output's block align
    if (frameBytes > 0 && blockSize >= frameBytes) blockSize -= blockSize % frameBytes;
    blockSize_ = blockSize;
    if (!output_.Open(blockSize, channels, rate, bits)) {
        FinishRun(false);
        return false;
    }
    // Nothing plays before the ring is full.
    output_.SetPaused(true);
    if (kind_ == SourceKind::Mp3File) {
        mp3_.Open();
        if (!mp3_.IsOpen()) {
            FinishRun(false);
            return false;
        }
    }
    outputRate_.store(static_cast<std::uint32_t>(rate));
    outputBits_.store(static_cast<std::uint32_t>(bits));
    {
        LockHold state(stateLock_);
        restartPending_.store(true);
        if (state_.load() != PlayState::Playing) {
            state_.store(PlayState::Playing);
            Post(ENGINE_MSG_STATE, static_cast<WPARAM>(PlayState::Playing), 0);
        }
    }
    SetEvent(startedEvent_.get());
    return true;
}

bool PlayerEngine::AcquireBlock() {
    block_ = output_.AcquireBlock();
    free_ = blockSize_;
    return block_ != nullptr;
}

void PlayerEngine::SendBlock(DWORD bytes) {
    block_->dwBufferLength = bytes;
    block_->dwBytesRecorded = bytes;
    Post(ENGINE_MSG_LEVELS, static_cast<WPARAM>(output_.LevelLeft()),
         static_cast<LPARAM>(output_.LevelRight()));
    output_.WriteBlock(block_);
    block_ = nullptr;
    free_ = 0;
    RestartIfReady();
}

void PlayerEngine::RestartIfReady() {
    // Under stateLock_, so that a pause cannot slip in between the check and the restart, and a
    // resume that finds the ring not yet full cannot miss this thread's restart.
    LockHold state(stateLock_);
    if (restartPending_.load() && state_.load() == PlayState::Playing &&
        output_.QueuedCount() >= output_.BlockCount()) {
        output_.SetPaused(false);
        restartPending_.store(false);
    }
}

void PlayerEngine::Flush() {
    // Called under decodeLock_, so no seek can commit between the check and the clear.
    if (block_ != nullptr) free_ = blockSize_;
    {
        LockHold state(stateLock_);
        if (state_.load() == PlayState::Playing) restartPending_.store(true);
    }
    output_.Reset();
    if (kind_ == SourceKind::Mp3File) mp3_.Reset();
    if (kind_ == SourceKind::WaveFile && !wav_.IsPcm()) acmStreamReset(wav_.Stream(), 0);
    flushPending_.store(false);
}

bool PlayerEngine::FinishRun(bool drain) {
    if (drain) {
        if (block_ != nullptr && free_ < blockSize_) SendBlock(static_cast<DWORD>(blockSize_ - free_));
        while (!output_.AllDone()) {
            {
                // A source shorter than the ring never filled it: start the device now.
                LockHold state(stateLock_);
                if (restartPending_.load() && state_.load() == PlayState::Playing) {
                    output_.SetPaused(false);
                    restartPending_.store(false);
                }
            }
            Sleep(10);
            if (flushPending_.load()) return false;  // a seek arrived: the run goes on
            if (stopRequested_.load()) break;
        }
    }
    output_.Close();
    mp3_.Close();
    block_ = nullptr;
    free_ = 0;
    restartPending_.store(false);
    stopRequested_.store(false);
    flushPending_.store(false);
    positionBase_.store(0);
    outputRate_.store(0);
    outputBits_.store(0);
    RewindSource();
    {
        LockHold state(stateLock_);
        Post(ENGINE_MSG_LEVELS, 0, 0);
        if (state_.load() != PlayState::Stopped) {
            state_.store(PlayState::Stopped);
            Post(ENGINE_MSG_STATE, static_cast<WPARAM>(PlayState::Stopped), 0);
        }
    }
    return true;
}
