/*
 * Decodes one MP3 file to WAV: the file is checked and scanned for its stream format, a writer is
 * opened with that format's channels and rate, the frames are fed into it, and Close fixes up the
 * header.
 */
#include "WavExport.h"

#include "WavWriter.h"
#include "decoders/mp3/Mp3Duration.h"
#include "decoders/mp3/Mp3Probe.h"

bool DecodeMp3ToWav(const std::u16string& devicePath, const std::filesystem::path& wavPath,
                    std::string& error, Mp3FeedStats* stats) {
    FileSource file;
    Mp3StreamInfo info{};
    if (!IsMp3File(devicePath.c_str()) || !file.Open(devicePath.c_str()) || !ScanMp3Duration(file, info)) {
        error = "not an MP3 file";
        return false;
    }
    WavWriter wav;
    if (!wav.Open(wavPath, info.format.channels, info.format.sampleRate)) {
        error = "cannot create " + wavPath.string();
        return false;
    }
    if (!FeedMp3File(file, info.format, wav, stats)) {
        // Closed so the stream is released; the failed feed is what gets reported.
        wav.Close();
        error = "cannot start the MP3 decoder";
        return false;
    }
    if (!wav.Close()) {
        error = "cannot write " + wavPath.string();
        return false;
    }
    return true;
}
