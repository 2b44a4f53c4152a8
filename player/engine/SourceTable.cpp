#include "engine/SourceTable.h"

#include <filesystem>
#include <system_error>

#include "decoders/common/FileSource.h"
#include "engine/FlacSource.h"
#include "engine/Mp3Source.h"
#include "engine/OggSource.h"
#include "engine/OpusSource.h"
#include "engine/SniffHead.h"
#include "engine/WavSource.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

struct SourceEntry {
    SourceKind kind;
    bool (*probe)(const SniffHead& head);
    std::unique_ptr<PlaybackSource> (*create)();
};

// FLAC first: its probe is exact, and MP3's sync search could take a FLAC file behind an ID3v2
// tag for MPEG audio. Opus before Ogg Vorbis, which claims every Ogg file.
constexpr SourceEntry kSources[] = {
    {SourceKind::FlacFile, &FlacSource::Probe, &FlacSource::Create},
    {SourceKind::Mp3File, &Mp3Source::Probe, &Mp3Source::Create},
    {SourceKind::OpusFile, &OpusSource::Probe, &OpusSource::Create},
    {SourceKind::OggFile, &OggSource::Probe, &OggSource::Create},
    {SourceKind::WaveFile, &WavSource::Probe, &WavSource::Create},
};

// What is at the path, before any kind looks at it.
OpenError CheckFile(LPCWSTR path) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(files::ToHostPath(path), ec);
    if (status.type() == std::filesystem::file_type::not_found) return OpenError::NoSuchFile;
    if (ec) return OpenError::Unreadable;
    if (status.type() != std::filesystem::file_type::regular) return OpenError::NotRegularFile;
    return OpenError::None;
}

bool ReadHead(LPCWSTR path, SniffHead& head) {
    FileSource file;
    if (!file.Open(path)) return false;
    head.bytes.resize(SniffHead::kBytes);
    DWORD got = 0;
    if (!file.Read(head.bytes.data(), static_cast<DWORD>(head.bytes.size()), &got)) return false;
    head.bytes.resize(got);
    return true;
}

}  // namespace

OpenedSource OpenSource(LPCWSTR path) {
    OpenedSource opened;
    if (path == nullptr) {
        opened.failure.error = OpenError::NoSuchFile;
        return opened;
    }
    const std::size_t length = text::Length(path);
    if (length == 0 || length >= MAX_PATH) {
        opened.failure.error = OpenError::NoSuchFile;
        return opened;
    }
    opened.failure.error = CheckFile(path);
    if (opened.failure.error != OpenError::None) return opened;
    SniffHead head;
    if (!ReadHead(path, head)) {
        opened.failure.error = OpenError::Unreadable;
        return opened;
    }
    opened.failure.error = OpenError::UnknownKind;
    bool claimed = false;
    for (const SourceEntry& entry : kSources) {
        if (!entry.probe(head)) continue;
        std::unique_ptr<PlaybackSource> source = entry.create();
        const OpenFailure failure = source->Open(path, head);
        if (failure.error == OpenError::None) {
            opened.source = std::move(source);
            opened.kind = entry.kind;
            opened.failure = {};
            return opened;
        }
        // A kind that looked behind what its probe saw and found nothing of its own never claimed it.
        if (failure.error == OpenError::UnknownKind) continue;
        if (!claimed) opened.failure = failure;
        claimed = true;
    }
    return opened;
}
