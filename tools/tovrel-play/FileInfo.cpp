/*
 * Prints what the player knows of one file for the info command. It checks the path, opens the
 * file once and reads a sniff head. It then tries one printer per kind in turn; the first that
 * accepts the file prints its block. Only the Ogg Vorbis printer takes over the open descriptor
 * and the head bytes; the other printers reopen the file by its device path, which is worked out
 * at most once and only when first needed. When no printer accepts the file, the engine itself is
 * asked to open it, and its reason is printed as the refusal.
 */
#include "FileInfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HostPaths.h"
#include "decoders/OggDecoder.h"
#include "decoders/WavDecoder.h"
#include "decoders/common/FileSource.h"
#include "decoders/common/HostRead.h"
#include "decoders/common/TrackTitle.h"
#include "decoders/common/UniqueFd.h"
#include "decoders/flac/FlacStream.h"
#include "decoders/mp3/Id3v1.h"
#include "decoders/mp3/Id3v2.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3Probe.h"
#include "decoders/opus/OpusStream.h"
#include "engine/FlacSource.h"
#include "engine/OggCodecProbe.h"
#include "engine/OpenFailureText.h"
#include "engine/SourceTable.h"
#include "platform/text.h"

namespace {

// The info command opens each file once, reads its first bytes once and hands both on; only a
// file of another kind than Ogg Vorbis is opened again, by its device path, by its kind's reader.

// Enough of the head for the MP3 probe and for the Ogg probe wherever the first page starts near
// the top; the whole sniff head is read only when no page shows in this much.
constexpr std::size_t kShortHead = 16 * 1024;

// Up to count bytes from offset at; fewer at the end of the file or on a read error.
std::size_t ReadAt(int fd, std::uint8_t* into, std::size_t count, off_t at) {
    // Loops because a positioned read may return fewer bytes than asked; a result of 0 (end of
    // file) or below 0 (error) stops it. The return value is the count that really arrived: asking
    // for 16384 bytes of a 5000-byte file returns 5000.
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ReadHostAt(fd, into + done, count - done, at + static_cast<off_t>(done));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// The file's first bytes as the engine sniffs them, and the Ogg codec they start with: the same
// verdict from the short head whenever it holds a whole page, since the probe takes the first.
OggCodec ReadHead(int fd, SniffHead& head) {
    // Sized up for the read, then cut down to what arrived, so a 3000-byte file leaves a 3000-byte
    // head and the probe never sees bytes past the end.
    head.bytes.resize(kShortHead);
    head.bytes.resize(ReadAt(fd, head.bytes.data(), kShortHead, 0));
    OggCodec codec = ProbeOggCodec(head);
    // Only a full short head can be followed by more of the file; a shorter head already holds the
    // whole file, so reading on would gain nothing.
    if (codec == OggCodec::NotOgg && head.bytes.size() == kShortHead) {
        head.bytes.resize(SniffHead::kBytes);
        // The first kShortHead bytes stay in place and the rest is read from offset kShortHead;
        // the final size is kShortHead plus whatever that second read returned.
        head.bytes.resize(kShortHead + ReadAt(fd, head.bytes.data() + kShortHead,
                                              SniffHead::kBytes - kShortHead,
                                              static_cast<off_t>(kShortHead)));
        codec = ProbeOggCodec(head);
    }
    return codec;
}

// IsMp3File's decision on the head.
bool HeadLooksLikeMp3(const SniffHead& head) {
    // An empty head is refused before the probe is called, and the probe never sees more than
    // MP3_PROBE_BYTES even when the head is longer.
    return !head.bytes.empty() &&
           LooksLikeMp3(head.bytes.data(), std::min(head.bytes.size(), MP3_PROBE_BYTES));
}

// Values other than 1 and 2 all print as MPEG-2.5.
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

// Values other than 1 and 2 all print as Layer III.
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

// Minutes are not capped at 60: 83456 ms prints as "1:23.456" and 3723000 ms as "62:03.000".
std::string Clock(std::uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u.%03u", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return text;
}

std::string Channels(std::uint32_t n) {
    // Any count other than 1 or 2 is spelled out, so 6 gives "6 channels".
    return n == 1 ? "mono" : n == 2 ? "stereo" : std::to_string(n) + " channels";
}

std::string Hex16(unsigned v) {
    char text[8];
    // The mask keeps only the low 16 bits, so the text is always "0x" plus four hex digits, which
    // fits in the 8-byte buffer together with its terminator.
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

// What the player shows of an MP3 (ReadMp3Tags: ID3v2 over ID3v1, field by field) and which tag
// each field came from, then each tag as it stands.
void PrintMp3Tags(std::ostream& out, const std::u16string& devicePath) {
    // Reads each tag on its own and then the merged result the player uses, so that each merged
    // field can be labelled with the tag it came from.
    TrackInfo v1{};
    const bool hasV1 = ReadId3v1(devicePath.c_str(), v1);
    Id3v2Fields v2;
    const bool hasV2 = ReadId3v2(devicePath.c_str(), v2);
    TrackInfo used{};
    ReadMp3Tags(devicePath.c_str(), used);

    std::vector<std::string> parts;
    // A field that is empty in the merged result is left out. A non-empty field is credited to
    // ID3v2 only when an ID3v2 tag exists and its own copy of that field is non-empty; otherwise
    // it is credited to ID3v1.
    const auto text = [&](const char* name, const WCHAR* value, const std::u16string& fromV2) {
        if (value[0] == 0) return;
        parts.push_back(std::string(name) + " " + Quoted(value) +
                        (hasV2 && !fromV2.empty() ? " (ID3v2)" : " (ID3v1)"));
    };
    text("title", used.title, v2.title);
    text("artist", used.artist, v2.artist);
    text("album", used.album, v2.album);
    // The year is credited to ID3v2 only when that tag carried one; an ID3v1 year of 0 counts as
    // no year.
    if (hasV2 && v2.hasYear) {
        parts.push_back("year " + std::to_string(used.year) + " (ID3v2)");
    } else if (hasV1 && used.year != 0) {
        parts.push_back("year " + std::to_string(used.year) + " (ID3v1)");
    }
    text("comment", used.comment, v2.comment);
    // A negative ID3v2 genre counts as absent. Whenever an ID3v1 tag exists and ID3v2 supplies no
    // genre, the merged genre is printed and credited to ID3v1, even when that value is 0.
    if (hasV2 && v2.hasGenre && v2.genre >= 0) {
        parts.push_back("genre " + std::to_string(used.genre) + " (ID3v2)");
    } else if (hasV1) {
        parts.push_back("genre " + std::to_string(used.genre) + " (ID3v1)");
    }
    out << "  tags:     ";
    if (parts.empty()) out << "none";
    for (std::size_t i = 0; i < parts.size(); ++i) out << (i ? ", " : "") << parts[i];
    out << "\n";
    if (used.title[0] != 0) out << "  shown:    " << Quoted(ShownTitle(used).c_str()) << "\n";

    if (hasV1) {
        out << "  ID3v1:    title " << Quoted(v1.title) << ", artist " << Quoted(v1.artist) << ", album "
            << Quoted(v1.album) << ", year " << v1.year << ", comment " << Quoted(v1.comment) << ", genre "
            << v1.genre << "\n";
    } else {
        out << "  ID3v1:    none\n";
    }
    if (hasV2) {
        // Quoted takes a WCHAR pointer, so the std::u16string fields of the ID3v2 result get their
        // own quoting here.
        const auto q = [](const std::u16string& s) { return "\"" + text::Utf16ToUtf8(s) + "\""; };
        out << "  ID3v2:    title " << q(v2.title) << ", artist " << q(v2.artist) << ", album " << q(v2.album)
            << ", year " << (v2.hasYear ? std::to_string(v2.year) : std::string("none")) << ", comment "
            << q(v2.comment) << ", genre " << (v2.hasGenre ? std::to_string(v2.genre) : std::string("none"))
            << "\n";
    } else {
        out << "  ID3v2:    none\n";
    }
}

bool PrintMp3(std::ostream& out, const std::u16string& devicePath, const std::string& shown) {
    Mp3StreamInfo info{};
    {
        FileSource file;
        // A file that fails to open or scan returns false with nothing printed, so the caller can
        // try the next kind.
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
    PrintMp3Tags(out, devicePath);
    return true;
}

// The descriptor and head bytes are moved in. When this returns false they are gone, which is why
// every later printer opens the file by device path.
bool PrintOgg(std::ostream& out, OggInput file, const std::string& shown) {
    std::unique_ptr<OggDecoder> ogg = OggDecoder::Open(std::move(file));
    OggStreamInfo info{};
    // A stream with no positive rate or no samples counts as not Vorbis, so a damaged stream falls
    // through to the WAV printer.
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

// A null pointer means the stream had no comment block.
void PrintComments(std::ostream& out, const OggComments* c) {
    if (c == nullptr) {
        out << "  comments: none\n";
        return;
    }
    out << "  comments: title " << Quoted(c->title) << ", artist " << Quoted(c->artist) << ", album "
        << Quoted(c->album) << ", date " << Quoted(c->date) << ", track " << Quoted(c->trackNumber)
        << ", genre " << Quoted(c->genre) << ", comment " << Quoted(c->comment) << "\n";
}

// Passes Open whether the Ogg probe found FLAC, so that either a native stream or one in Ogg can
// be taken.
bool PrintFlac(std::ostream& out, const std::u16string& devicePath, const std::string& shown,
               OggCodec codec) {
    FlacStream flac;
    FlacRefusal why;
    if (!flac.Open(devicePath.c_str(), codec == OggCodec::Flac, why)) return false;
    const FlacInfo& info = flac.Info();
    const auto ms = DurationMs(static_cast<double>(info.totalSamples), info.sampleRate);
    out << shown << ": FLAC" << (info.inOgg ? " in Ogg" : "") << "\n";
    out << "  format:   " << info.sampleRate << " Hz, " << Channels(info.channels) << ", "
        << info.bitsPerSample << " bits; played as " << flac.OutputBits() << "-bit PCM"
        << (info.channels > 2 ? ", down-mixed to stereo" : "") << "\n";
    out << "  duration: " << Clock(ms) << " (" << ms << " ms, " << info.totalSamples << " samples"
        << (info.lengthMeasured ? ", measured" : "") << ")\n";
    PrintComments(out, flac.Comments());
    return true;
}

bool PrintOpus(std::ostream& out, const std::u16string& devicePath, const std::string& shown) {
    OpusStream opus;
    OpusRefusal why;
    if (!opus.Open(devicePath.c_str(), why)) return false;
    const OpusInfo& info = opus.Info();
    // The duration is measured against OpusStream::kRate, the fixed 48000 Hz output rate, not
    // against the input rate stated in the header.
    const auto ms = DurationMs(static_cast<double>(info.totalSamples), OpusStream::kRate);
    out << shown << ": Opus\n";
    out << "  format:   48000 Hz (from " << info.inputRate << " Hz), " << Channels(info.channels)
        << ", mapping family " << info.mappingFamily << ", " << info.bitrate / 1000
        << " kbps (average), output gain " << info.outputGainDb << " dB; played as 16-bit PCM"
        << (info.channels > 2 ? ", down-mixed to stereo" : "") << "\n";
    out << "  duration: " << Clock(ms) << " (" << ms << " ms, " << info.totalSamples
        << " samples after a pre-skip of " << info.preSkip << ")";
    // Printed only when fewer chained links play than the file holds.
    if (info.links < info.linksInFile)
        out << "; " << info.links << " of " << info.linksInFile
            << " chained links play (the next changes channels)";
    out << "\n";
    PrintComments(out, opus.Comments());
    return true;
}

// Shows both the format stored in the file and the format the decoder hands to the player; IsPcm
// picks the wording that says whether a conversion happens.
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
            // The tag is little-endian: bytes 0x02 then 0x00 give 0x0002, printed as "format
            // 0x0002 (Microsoft ADPCM)".
            const unsigned tag = head[20] | head[21] << 8;
            text += ": format " + Hex16(tag) + " (" + WaveFormatName(tag) + ")";
        }
    }
    return text;
}

std::string WhyRefused(const std::u16string& devicePath) {
    // The engine's own open decides. Success means the player accepts a file that none of the info
    // printers could describe.
    const OpenedSource opened = OpenSource(devicePath.c_str());
    if (opened.source) return "the player opens it";
    return DescribeRefusal(devicePath, opened.failure);
}

ToolStatus PrintFileInfo(std::ostream& out, const std::filesystem::path& hostPath) {
    const std::string shown = hostPath.string();
    // CheckInputFile's checks, the file kept open.
    InputProblem problem = CheckInputKind(hostPath);
    UniqueFd fd;
    if (problem.status == kStatusOk) {
        // O_CLOEXEC keeps the descriptor from passing to any child process. The errno of a failed
        // open becomes the reported problem.
        fd.reset(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd) problem = UnreadableInput(errno);
    }
    if (problem.status != kStatusOk) {
        out << shown << ": " << problem.message << "\n";
        return problem.status;
    }
    SniffHead head;
    const OggCodec codec = ReadHead(fd.get(), head);
    std::u16string devicePath;
    // Converts the host path on first use only. A file that stops at the first printer that
    // reopens it costs one conversion, and an Ogg Vorbis file costs none.
    const auto device = [&]() -> const std::u16string& {
        if (devicePath.empty()) devicePath = ToDevice(hostPath);
        return devicePath;
    };
    // In the engine's order: FLAC, MP3, Opus, Ogg Vorbis, WAV.
    // The engine's FLAC probe, its Ogg half answered by the codec already probed.
    if ((codec == OggCodec::Flac || FlacSource::ProbeNative(head)) && PrintFlac(out, device(), shown, codec))
        return kStatusOk;
    if (HeadLooksLikeMp3(head) && PrintMp3(out, device(), shown)) return kStatusOk;
    if (codec == OggCodec::Opus && PrintOpus(out, device(), shown)) return kStatusOk;
    // The descriptor and head are moved out here, so nothing after this line may use fd or head;
    // that is why the head-based probes all run first.
    if (PrintOgg(out, OggInput{std::move(fd), std::move(head.bytes)}, shown) ||
        PrintWav(out, device(), shown))
        return kStatusOk;
    // This is reached after all five printers have declined, and the engine's refusal text
    // explains why.
    out << shown << ": " << WhyRefused(device()) << "\n";
    return kStatusUnknownKind;
}
