// The playback thread: one loop for every kind of source, with the block protocol, the commit of
// a recorded seek (the source repositioned, then the flush) and the end of a run. The source's
// decoding state is this thread's alone during a run, so its Read and Decode need no lock; the
// commit takes seekLock_ to take the recorded seek. The thread never holds a lock while it waits
// for a block or sleeps.
#include "engine/PlayerEngine.h"

#include <algorithm>

DWORD PlayerEngine::ThreadMain(void* engine) {
    auto* self = static_cast<PlayerEngine*>(engine);
    if (self->source_) {
        self->Run(*self->source_);
    } else {
        self->FinishRun(false);
    }
    return 0;
}

void PlayerEngine::Run(PlaybackSource& source) {
    if (!OpenOutput(source)) return;
    const std::int32_t minRoom = source.MinRoom();
    for (;;) {
        if (stopRequested_.load()) {
            FinishRun(false);
            return;
        }
        if (block_ != nullptr && fill_.free < minRoom) SendBlock(static_cast<DWORD>(fill_.size - fill_.free));
        if (block_ == nullptr) {
            if (!AcquireBlock()) {
                FinishRun(false);
                return;
            }
            if (flushPending_.load()) continue;
        }
        if (flushPending_.load()) {
            CommitSeek(source);
            continue;
        }
        FillStep step = source.Read(fill_);
        if (step == FillStep::Decode) step = source.Decode(fill_, stopRequested_);
        switch (step) {
            case FillStep::Continue:
            case FillStep::Decode:
                break;
            case FillStep::BlockFull:
                SendBlock(static_cast<DWORD>(fill_.size - fill_.free));
                break;
            case FillStep::End:
                if (FinishRun(true)) return;
                break;  // a seek arrived during the drain
            case FillStep::Failed:
                FinishRun(false);
                return;
        }
    }
}

bool PlayerEngine::OpenOutput(PlaybackSource& source) {
    const OutputFormat format = source.Output();
    // Whole sample frames per block: the level meter reads each block from its first byte, and
    // a block that ended inside a frame would start the next one there.
    std::int32_t blockSize = format.blockSize;
    const std::int32_t frameBytes = format.channels * format.bits / 8;  // the output's block align
    if (frameBytes > 0 && blockSize >= frameBytes) blockSize -= blockSize % frameBytes;
    blockSize_ = blockSize;
    if (!output_.Open(blockSize, format.channels, format.sampleRate, format.bits)) {
        FinishRun(false);
        return false;
    }
    // Nothing plays before the ring is full.
    output_.SetPaused(true);
    if (!source.StartRun(blockSize)) {
        FinishRun(false);
        return false;
    }
    outputRate_.store(static_cast<std::uint32_t>(format.sampleRate));
    outputBits_.store(static_cast<std::uint32_t>(format.bits));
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
    fill_.data = block_ != nullptr ? reinterpret_cast<std::uint8_t*>(block_->lpData) : nullptr;
    fill_.size = blockSize_;
    fill_.free = blockSize_;
    return block_ != nullptr;
}

void PlayerEngine::SendBlock(DWORD bytes) {
    {
        // A block filled from before a seek the caller recorded is not written after the reset
        // that seek made: it stays, emptied, for the commit at the next pass. Under seekLock_,
        // so that no seek is recorded between the check and the write.
        LockHold seek(seekLock_);
        if (flushPending_.load()) {
            fill_.free = blockSize_;
            return;
        }
        block_->dwBufferLength = bytes;
        block_->dwBytesRecorded = bytes;
        Post(ENGINE_MSG_LEVELS, static_cast<WPARAM>(output_.LevelLeft()),
             static_cast<LPARAM>(output_.LevelRight()));
        output_.WriteBlock(block_);
    }
    block_ = nullptr;
    fill_ = OutputBlock{};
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

void PlayerEngine::CommitSeek(PlaybackSource& source) {
    // Under seekLock_, so that no later seek is recorded between taking this one and the clear,
    // and positionBase_ ends as the landing of the last seek recorded.
    LockHold seek(seekLock_);
    const PendingSeek pending = pending_;
    pending_ = PendingSeek{};
    switch (pending.kind) {
        case Reposition::None:
            break;
        case Reposition::Rewind:
            source.Rewind();
            break;
        case Reposition::Seek: {
            // SeekTarget accepted it; should the source fail now (a read error), what follows
            // plays from wherever it stands, as after a failed MP3 sync search.
            std::int64_t frame = 0;
            if (source.Seek(pending.ms, frame)) positionBase_.store(frame);
            break;
        }
    }
    if (block_ != nullptr) fill_.free = blockSize_;
    {
        LockHold state(stateLock_);
        if (state_.load() == PlayState::Playing) restartPending_.store(true);
    }
    output_.Reset();
    source.Flush();
    flushPending_.store(false);
}

bool PlayerEngine::FinishRun(bool drain) {
    if (drain) {
        if (block_ != nullptr && fill_.free < blockSize_)
            SendBlock(static_cast<DWORD>(blockSize_ - fill_.free));
        for (;;) {
            // Both set before they reset the output, which wakes the wait below.
            if (flushPending_.load()) return false;  // a seek arrived: the run goes on
            if (stopRequested_.load() || output_.AllDone()) break;
            {
                // A source shorter than the ring never filled it: start the device now.
                LockHold state(stateLock_);
                if (restartPending_.load() && state_.load() == PlayState::Playing) {
                    output_.SetPaused(false);
                    restartPending_.store(false);
                }
            }
            // Until every block is back, a seek or a stop, or a resume that leaves the restart
            // to this thread; at the latest when the frames written should have been played (a
            // last block that ends inside a frame never comes back by itself).
            DWORD wait = INFINITE;
            if (state_.load() == PlayState::Playing) {
                const std::uint64_t rate = std::max<std::uint32_t>(outputRate_.load(), 1);
                const std::uint64_t left =
                    output_.SamplesWritten() - std::min(output_.PlayedSamples(), output_.SamplesWritten());
                wait = static_cast<DWORD>(std::min<std::uint64_t>(left * 1000 / rate + 1, 60000));
            }
            HANDLE events[2] = {output_.AllReturnedEvent(), resumeEvent_.get()};
            WaitForMultipleObjects(2, events, FALSE, wait);
        }
    }
    {
        // Decided under seekLock_, so that a seek recorded after the drain ended is neither
        // reported done and dropped nor overwritten: a drained run goes on from it, a run ended
        // otherwise leaves it for the next run. Without one the next run starts at the
        // beginning; the source is rewound when that run commits it.
        LockHold seek(seekLock_);
        if (drain && flushPending_.load() && !stopRequested_.load()) return false;
        if (source_ && !(flushPending_.load() && pending_.kind == Reposition::Seek)) {
            pending_ = {Reposition::Rewind, 0};
            positionBase_.store(0);
            flushPending_.store(true);
        }
    }
    output_.Close();
    if (source_) source_->EndRun();
    block_ = nullptr;
    fill_ = OutputBlock{};
    restartPending_.store(false);
    stopRequested_.store(false);
    outputRate_.store(0);
    outputBits_.store(0);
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
