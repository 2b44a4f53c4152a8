// tovrel-play: shows what the player knows of audio files and decodes MP3 to WAV.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "FileInfo.h"
#include "HostPaths.h"
#include "WavExport.h"

namespace {

constexpr const char* kUsage =
    "Usage: tovrel-play [-o OUT.wav] FILE...\n"
    "\n"
    "For each FILE, says whether the player takes it as MP3 and, if so, prints its stream format\n"
    "(MPEG version, layer, sample rate, channels, average bitrate and frame length), its\n"
    "estimated duration and its ID3v1 tag fields.\n"
    "\n"
    "  -o OUT.wav   also decode FILE (exactly one) through the player's MP3 decoder into a\n"
    "               16-bit PCM WAV file\n"
    "  -h, --help   show this text\n"
    "\n"
    "Exit status: 0 when every FILE is MP3 (and decoded, with -o), 1 otherwise, 2 on bad usage.\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> inputs;
    std::string wavPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (arg == "-o") {
            if (i + 1 >= argc) {
                std::cerr << "tovrel-play: -o needs a file name\n" << kUsage;
                return 2;
            }
            wavPath = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "tovrel-play: unknown option " << arg << "\n" << kUsage;
            return 2;
        } else {
            inputs.push_back(arg);
        }
    }
    if (inputs.empty() || (!wavPath.empty() && inputs.size() != 1)) {
        std::cerr << kUsage;
        return 2;
    }

    UseHostRootAsDevice();
    int status = 0;
    for (const std::string& input : inputs) {
        if (!PrintFileInfo(std::cout, ToDevice(input), input)) status = 1;
    }
    if (!wavPath.empty() && status == 0) {
        std::string error;
        Mp3FeedStats stats;
        if (!DecodeMp3ToWav(ToDevice(inputs.front()), wavPath, error, &stats)) {
            std::cerr << "tovrel-play: " << inputs.front() << ": " << error << "\n";
            return 1;
        }
        std::cout << "  decoded:  " << stats.frames << " frames, " << stats.pcmBytes << " PCM bytes to " << wavPath
                  << " (" << stats.recoverableErrors << " recoverable, " << stats.fatalErrors << " fatal errors)\n";
    }
    return status;
}
