// tovrel-play: plays audio files through the player's engine; also shows what the player knows
// of a file and decodes MP3 to WAV.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "FileInfo.h"
#include "HostPaths.h"
#include "PlaySession.h"
#include "RuntimeDir.h"
#include "ToolStatus.h"
#include "WavExport.h"
#include "decoders/mp3/Mp3Probe.h"
#include "platform/wave.h"

namespace {

constexpr const char* kUsage =
    "Usage: tovrel-play [--output alsa|null|fast|file:PATH] FILE...\n"
    "       tovrel-play info FILE...\n"
    "       tovrel-play [-o OUT.wav] FILE\n"
    "\n"
    "Plays each FILE (MP3, Ogg Vorbis, Opus, FLAC or WAV) in turn through the player's engine,\n"
    "showing its format, title, a progress line and the level meter. On a terminal: space pauses\n"
    "and resumes, left/right seek 10 s, n skips to the next file, q quits. Signals: SIGUSR1\n"
    "pause/resume, SIGUSR2 next file, SIGRTMIN seek +10 s, SIGRTMIN+1 seek -10 s.\n"
    "\n"
    "  --output SPEC  the sound backend: alsa, alsa:DEVICE, null (silent, real time), fast,\n"
    "                 file:PATH (a WAV file of what was played); default: TOVREL_AUDIO or auto\n"
    "  info           prints each FILE's kind (MP3, Ogg Vorbis, Opus, FLAC, WAV), stream\n"
    "                 format, duration and tags, or why the player refuses it\n"
    "  -o OUT.wav     the same for one MP3 FILE, and decodes it through the player's MP3 decoder\n"
    "                 into a 16-bit PCM WAV file\n"
    "  -h, --help     show this text\n"
    "  --version      print the version\n"
    "\n";

int Info(const std::vector<std::string>& inputs, const std::string& wavPath) {
    UseHostRootAsDevice();
    ToolStatus status = kStatusOk;
    for (const std::string& input : inputs) {
        const ToolStatus one = PrintFileInfo(std::cout, input);
        if (status == kStatusOk) status = one;
    }
    if (!wavPath.empty() && status == kStatusOk) {
        if (!IsMp3File(ToDevice(inputs.front()).c_str())) {
            std::cerr << "tovrel-play: " << inputs.front() << ": -o decodes MP3 files only\n";
            return kStatusUnknownKind;
        }
        std::string error;
        Mp3FeedStats stats;
        if (!DecodeMp3ToWav(ToDevice(inputs.front()), wavPath, error, &stats)) {
            std::cerr << "tovrel-play: " << inputs.front() << ": " << error << "\n";
            return kStatusFailed;
        }
        std::cout << "  decoded:  " << stats.frames << " frames, " << stats.pcmBytes << " PCM bytes to "
                  << wavPath << " (" << stats.recoverableErrors << " recoverable, " << stats.fatalErrors
                  << " fatal errors)\n";
    }
    return status;
}

int Usage(const std::string& why) {
    if (!why.empty()) std::cerr << "tovrel-play: " << why << "\n";
    std::cerr << kUsage << kExitStatusHelp;
    return kStatusUsage;
}

}  // namespace

int main(int argc, char** argv) {
    ProvideRuntimeDir();
    std::vector<std::string> inputs;
    std::string wavPath, output;
    bool info = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage << kExitStatusHelp;
            return kStatusOk;
        }
        if (arg == "--version") {
            std::cout << "tovrel-play " << TOVREL_VERSION << "\n";
            return 0;
        }
        if (arg == "-o" || arg == "--output") {
            if (i + 1 >= argc) return Usage(arg + " needs a value");
            (arg == "-o" ? wavPath : output) = argv[++i];
        } else if (arg == "info" && i == 1) {
            info = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else {
            inputs.push_back(arg);
        }
    }
    if (inputs.empty() || (!wavPath.empty() && inputs.size() != 1) || (!wavPath.empty() && !output.empty())) {
        return Usage("");
    }
    if (info || !wavPath.empty()) return Info(inputs, wavPath);
    if (!output.empty() && !wave::SetBackend(output)) return Usage("unknown output " + output);
    return PlayFiles(inputs);
}
