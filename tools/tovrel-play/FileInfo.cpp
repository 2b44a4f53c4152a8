#include "FileInfo.h"

#include <cstdio>

#include "engine/FileSource.h"
#include "engine/Mp3Duration.h"
#include "engine/Mp3Probe.h"
#include "engine/TrackInfo.h"
#include "platform/text.h"

namespace {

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

// As the engine computes it: trunc(totalSamples / sampleRate * 1000) in double precision.
std::uint32_t DurationMs(const Mp3StreamInfo& info) {
    if (info.format.sampleRate <= 0) return 0;
    return static_cast<std::uint32_t>(static_cast<double>(info.totalSamples) / info.format.sampleRate *
                                      1000.0);
}

std::string Clock(std::uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u.%03u", ms / 60000, (ms / 1000) % 60, ms % 1000);
    return text;
}

}  // namespace

bool PrintFileInfo(std::ostream& out, const std::u16string& devicePath, const std::string& shownName) {
    if (!IsMp3File(devicePath.c_str())) {
        out << shownName << ": not MP3\n";
        return false;
    }
    Mp3StreamInfo info{};
    bool scanned = false;
    {
        FileSource file;
        scanned = file.Open(devicePath.c_str()) && ScanMp3Duration(file, info);
    }
    if (!scanned) {
        out << shownName << ": not MP3 (it looks like MP3, but no run of frames was found)\n";
        return false;
    }
    const MpegFrameHeader& f = info.format;
    const std::uint32_t ms = DurationMs(info);
    out << shownName << ": MP3\n";
    out << "  format:   " << VersionName(f.version) << ' ' << LayerName(f.layer) << ", " << f.sampleRate
        << " Hz, " << (f.channels == 1 ? "mono" : "stereo") << ", " << f.bitrate << " kbps (average), "
        << f.frameLength << " bytes per frame (average), " << f.samplesPerFrame << " samples per frame\n";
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
