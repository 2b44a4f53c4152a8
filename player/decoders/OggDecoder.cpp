#include "decoders/OggDecoder.h"

#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <cstring>

#include "decoders/DownMix.h"
#include "platform/files.h"

struct OggDecoder::State {
    OggVorbis_File file{};
    OggComments comments{};
};

OggDecoder::OggDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}

OggDecoder::~OggDecoder() {
    // Also closes the FILE through the stdio close that ov_open installed.
    ov_clear(&state_->file);
}

std::unique_ptr<OggDecoder> OggDecoder::Open(std::u16string_view devicePath) {
    if (devicePath.empty()) return nullptr;
    std::FILE* f = std::fopen(files::ToHostPath(devicePath).c_str(), "rb");
    if (f == nullptr) return nullptr;
    auto state = std::make_unique<State>();
    if (ov_open(f, &state->file, nullptr, 0) < 0) {
        std::fclose(f);  // Tremor leaves the file open when it refuses it
        return nullptr;
    }
    auto decoder = std::make_unique<OggDecoder>(std::move(state));
    vorbis_info* vi = ov_info(&decoder->state_->file, -1);
    if (vi == nullptr || vi->channels < 1 || vi->channels > DownMix::MAX_CHANNELS) return nullptr;
    if (vorbis_comment* vc = ov_comment(&decoder->state_->file, -1)) {
        MapVorbisComments(vc->user_comments, vc->comments, decoder->state_->comments);
    }
    return decoder;
}

OggResult OggDecoder::ReadPcm(void* buffer, int length, int* written) {
    *written = 0;
    if (length < OGG_MIN_READ) return OggBufferTooSmall;
    long got = ov_read(&state_->file, static_cast<char*>(buffer), length, nullptr);
    if (got > 0) {
        *written = static_cast<int>(got);
        return OggOk;
    }
    return got == 0 ? OggEndOfStream : OggError;
}

bool OggDecoder::SeekSample(std::int64_t position) { return ov_pcm_seek_page(&state_->file, position) == 0; }

std::int32_t OggDecoder::TellSample() { return static_cast<std::int32_t>(ov_pcm_tell(&state_->file)); }

std::int32_t OggDecoder::TotalSamples() { return static_cast<std::int32_t>(ov_pcm_total(&state_->file, -1)); }

bool OggDecoder::GetInfo(OggStreamInfo& info) {
    vorbis_info* vi = ov_info(&state_->file, -1);
    if (vi == nullptr) return false;
    info.version = vi->version;
    info.channels = vi->channels;
    info.rate = static_cast<std::int32_t>(vi->rate);
    info.bitrateUpper = static_cast<std::int32_t>(vi->bitrate_upper);
    info.bitrateNominal = static_cast<std::int32_t>(vi->bitrate_nominal);
    info.bitrateLower = static_cast<std::int32_t>(vi->bitrate_lower);
    info.bitrateWindow = static_cast<std::int32_t>(vi->bitrate_window);
    return true;
}

bool OggDecoder::GetComments(OggComments& comments) const {
    comments = state_->comments;
    return true;
}
