// Shared by the targets that drive one engine source kind: probe and open the input as the
// source table would, check the format and tags, read blocks as the run loop does, then seek
// to positions taken from the input's last bytes and read on after each.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "engine/PlaybackSource.h"

namespace fuzz {

template <std::size_t N>
inline bool Terminated(const WCHAR (&field)[N]) {
    for (WCHAR c : field) {
        if (c == 0) return true;
    }
    return false;
}

// Reads up to `blocks` blocks; no read may write outside the free part of the block.
inline void ReadBlocks(PlaybackSource& source, int blocks) {
    const OutputFormat out = source.Output();
    Check(out.blockSize > 0 && out.blockSize <= (1 << 22));
    Check(out.channels >= 1 && out.channels <= 2);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(out.blockSize) + 1, 0);
    block.back() = 0xEE;
    const std::atomic<bool> stop{false};
    OutputBlock fill{block.data(), out.blockSize, out.blockSize};
    for (int passes = 0; passes < blocks * 64 && blocks > 0; ++passes) {
        const std::int32_t before = fill.free;
        FillStep step = source.Read(fill);
        if (step == FillStep::Decode) step = source.Decode(fill, stop);
        Check(fill.free >= 0 && fill.free <= before);
        Check(block.back() == 0xEE);
        if (step == FillStep::End || step == FillStep::Failed) return;
        if (step == FillStep::BlockFull || fill.free < std::max(source.MinRoom(), 1)) {
            fill.free = fill.size;
            --blocks;
        }
    }
}

template <typename Source>
void DriveSource(const char* name, const std::uint8_t* data, std::size_t size) {
    WriteInput(ScratchRoot(name) / "in", data, size);
    SniffHead head;
    head.bytes.assign(data, data + std::min(size, SniffHead::kBytes));
    if (!Source::Probe(head)) return;
    Source source;
    if (source.Open(u"\\in", head).error != OpenError::None) return;
    const StreamFormat& format = source.Format();
    Check(format.sampleRate > 0 && format.totalSamples > 0);
    TrackInfo info{};
    if (source.GetTrackInfo(info)) {
        Check(Terminated(info.title) && Terminated(info.artist) && Terminated(info.album));
    }
    ReadBlocks(source, 4);
    const std::int64_t durationMs = std::int64_t{format.totalSamples} * 1000 / format.sampleRate;
    for (std::size_t i = 4; i >= 2 && i <= size; i -= 2) {
        const std::uint32_t word = std::uint32_t{data[size - i]} << 8 | data[size - i + 1];
        const auto ms =
            static_cast<std::int32_t>(std::min<std::int64_t>(word * (durationMs + 2) / 65536, INT32_MAX));
        std::int64_t frame = 0;
        if (source.Seek(ms, frame)) Check(frame < format.totalSamples);
        ReadBlocks(source, 2);
    }
    source.Rewind();
    ReadBlocks(source, 1);
}

}  // namespace fuzz
