#include "FileInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "HostPaths.h"
#include "decoders/OggDecoder.h"
#include "decoders/WavDecoder.h"
#include "decoders/common/FileSource.h"
#include "decoders/mp3/Id3v1.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3Probe.h"
#include "engine/OpenFailureText.h"
#include "engine/SourceTable.h"
#include "platform/text.h"

namespace {

// IsMp3File's decision, on the host path already checked: one open and one read of the first
// bytes, without the device path's resolution a FileSource makes (info on many files).
bool HeadLooksLikeMp3(const std::filesystem::path& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::uint8_t head[MP3_PROBE_BYTES];
    ssize_t got;
    do {
        got = ::pread(fd, head, sizeof head, 0);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    return got > 0 && LooksLikeMp3(head, static_cast<std::size_t>(got));
}

const char* VersionName(int version) {
    switch (version) {
        case 1:
            return "MPEG-1";
        case 2:
            return "MPEG-2";
        default:
            return "MPEG-2.5";
    }
}

const char* LayerName(int layer) {
    switch (layer) {
        case 1:
            return "Layer I";
        case 2:
            return "Layer II";
        default:
            return "Layer III";
    }
}

std::string Quoted(const WCHAR* field) { return "\"" + text::Utf16ToUtf8(field) + "\""; }

// As the engine computes it: trunc(samples / rate * 1000) in double precision.
std::uint32_t DurationMs(double samples, double rate) {
    if (rate <= 0) return 0;
    return static_cast<std::uint32_t>(samples / rate * 1000.0);
}

std::string Clock(std::uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u.%03u", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return text;
}

std::string Channels(std::uint32_t n) {
    return n == 1 ? "mono" : n == 2 ? "stereo" : std::to_string(n) + " channels";
}

std::string Hex16(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v & 0xFFFF);
    return text;
}

const char* WaveFormatName(unsigned tag) {
    switch (tag) {
        case 0x0001:
            return "PCM";
        case 0x0002:
            return "Microsoft ADPCM";
        case 0x0003:
            return "IEEE float";
        case 0x0006:
            return "A-law";
        case 0x0007:
            return "mu-law";
        case 0x0011:
            return "IMA ADPCM";
        case 0xFFFE:
            return "extensible";
        default:
            return "unknown";
    }
}

bool PrintMp3(std::ostream& out, const std::u16string& devicePath, const std::string& shown) {
    Mp3StreamInfo info{};
    {
        FileSource file;
        if (!file.Open(devicePath.c_str()) || !ScanMp3Duration(file, info)) return false;
    }
    const MpegFrameHeader& f = info.format;
    const std::uint32_t ms = DurationMs(info.totalSamples, f.sampleRate);
    out << shown << ": MP3\n";
    out << "  format:   " << VersionName(f.version) << ' ' << LayerName(f.layer) << ", " << f.sampleRate
        << " Hz, " << Channels(f.channels) << ", " << f.bitrate << " kbps (average), " << f.frameLength
        << " bytes per frame (average), " << f.samplesPerFrame << " samples per frame\n";
    out << "  duration: " << Clock(ms) << " (" << ms << " ms, " << info.totalSamples
        << " samples, estimated)\n";
    out << "  audio:    " << info.audioSize << " bytes from offset " << info.audioStart << "\n";
    TrackInfo tags;
    if (ReadId3v1(devicePath.c_str(), tags)) {
        out << "  ID3v1:    title " << Quoted(tags.title) << ", artist " << Quoted(tags.artist) << ", album "
            << Quoted(tags.album) << ", year " << tags.year << ", comment " << Quoted(tags.comment)
            << ", genre " << tags.genre << "\n";
    } else {
        out << "  ID3v1:    none\n";
    }
    return true;
}

bool PrintOgg(std::ostream& out, const std::u16string& devicePath, const std::string& shown) {
    std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(devicePath);
    OggStreamInfo info{};
    if (!ogg || !ogg->GetInfo(info) || info.rate <= 0 || ogg->TotalSamples() <= 0) return false;
    const std::int64_t samples = ogg->TotalSamples();
    const std::uint32_t ms = DurationMs(samples, info.rate);
    out << shown << ": Ogg Vorbis\n";
    out << "  format:   Vorbis version " << info.version << ", " << info.rate << " Hz, "
        << Channels(static_cast<std::uint32_t>(info.channels)) << ", "
        << std::max(info.bitrateNominal, 0) / 1000 << " kbps (nominal)\n";
    out << "  duration: " << Clock(ms) << " (" << ms << " ms, " << samples << " samples)\n";
    OggComments c{};
    if (ogg->GetComments(c)) {
        out << "  comments: title " << Quoted(c.title) << ", artist " << Quoted(c.artist) << ", album "
            << Quoted(c.album) << ", date " << Quoted(c.date) << ", track " << Quoted(c.trackNumber)
            << ", genre " << Quoted(c.genre) << ", comment " << Quoted(c.comment) << "\n";
    } else {
        out << "  comments: none\n";
    }
    return true;
}

bool PrintWav(std::ostream& out, const std::u16string& devicePath, const std::string& shown) {
    FileSource file;
    WavDecoder wav;
    WavOpenResult result{};
    if (!file.Open(devicePath.c_str()) || !wav.Open(file, result)) return false;
    const WAVEFORMATEX& src = wav.Source();
    const WAVEFORMATEX& pcm = wav.Output();
    const std::uint32_t ms = DurationMs(result.totalSamples, result.sampleRate);
    out << shown << ": WAV\n";
    out << "  format:   " << WaveFormatName(src.wFormatTag) << " (" << Hex16(src.wFormatTag) << "), "
        << src.nSamplesPerSec << " Hz, " << Channels(src.nChannels) << ", " << src.wBitsPerSample << " bits, "
        << result.bitrate << " kbps; played as " << pcm.wBitsPerSample << "-bit PCM"
        << (wav.IsPcm() ? " as it is" : " after conversion") << "\n";
    out << "  duration: " << Clock(ms) << " (" << ms << " ms, " << result.totalSamples << " samples)\n";
    out << "  audio:    " << wav.DataLength() << " bytes from offset " << wav.DataOffset() << "\n";
    out << "  tags:     none (the player reads no tags from WAV files)\n";
    return true;
}

}  // namespace

std::string DescribeRefusal(const std::u16string& devicePath, const OpenFailure& why) {
    std::string text = DescribeOpenFailure(why);
    if (why.error == OpenError::Unsupported && why.kind == SourceKind::WaveFile) {
        // Which format it is, from the fmt chunk right after "WAVE" where a plain file has it.
        std::uint8_t head[22] = {};
        DWORD got = 0;
        FileSource file;
        if (file.Open(devicePath.c_str()) && file.Read(head, sizeof head, &got) && got == sizeof head &&
            std::memcmp(head + 12, "fmt ", 4) == 0) {
            const unsigned tag = head[20] | head[21] << 8;
            text += ": format " + Hex16(tag) + " (" + WaveFormatName(tag) + ")";
        }
    }
    return text;
}

std::string WhyRefused(const std::u16string& devicePath) {
    const OpenedSource opened = OpenSource(devicePath.c_str());
    if (opened.source) return "the player opens it";
    return DescribeRefusal(devicePath, opened.failure);
}

ToolStatus PrintFileInfo(std::ostream& out, const std::filesystem::path& hostPath) {
    const std::string shown = hostPath.string();
    const InputProblem problem = CheckInputFile(hostPath);
    if (problem.status != kStatusOk) {
        out << shown << ": " << problem.message << "\n";
        return problem.status;
    }
    const std::u16string devicePath = ToDevice(hostPath);
    // In the engine's order: MP3 first, then Ogg Vorbis, then WAV.
    if (HeadLooksLikeMp3(hostPath) && PrintMp3(out, devicePath, shown)) return kStatusOk;
    if (PrintOgg(out, devicePath, shown) || PrintWav(out, devicePath, shown)) return kStatusOk;
    out << shown << ": " << WhyRefused(devicePath) << "\n";
    return kStatusUnknownKind;
}
