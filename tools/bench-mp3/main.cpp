// bench-mp3: decoding speed of the player's MP3 path against a bare libmad loop, and the time of
// the duration scan on a 10 MB and a 1 GB file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchFiles.h"
#include "DecodeBench.h"
#include "ProgramInfo.h"
#include "ScanBench.h"
#include "platform/files.h"

constexpr char kUsage[] =
    "Usage: bench-mp3 [--file X.mp3] [--seconds N] [--rounds N]\n"
    "Decodes an MP3 (by default a generated one of N seconds, 180) through the player's path\n"
    "and through a bare libmad loop, and times the duration scan on a 10 MB and a 1 GB sparse\n"
    "file in a temporary folder (deleted afterwards). Prints times and ratios.\n";

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "bench-mp3", kUsage)) return 0;
    std::string input;
    int seconds = 180;
    int rounds = 3;
    // Every option takes a value. An option given last without one falls through to the
    // unknown-argument exit with code 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--file" && i + 1 < argc) {
            input = argv[++i];
        } else if (arg == "--seconds" && i + 1 < argc) {
            // atoi gives 0 for non-numeric text, and the max raises that to 1.
            seconds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "bench-mp3: unknown argument %s (try --help)\n", arg.c_str());
            return 2;
        }
    }

    files::SetDeviceRoot("/");
    // An empty Path() means the temporary folder could not be made.
    ScratchFolder scratch;
    if (scratch.Path().empty()) {
        std::fprintf(stderr, "bench-mp3: cannot create a temporary folder\n");
        return 1;
    }
    std::filesystem::path mp3 = input;
    // Without --file, an MP3 of `seconds` is generated in the scratch folder, and `how` receives a
    // description that is printed.
    if (mp3.empty()) {
        std::string how;
        mp3 = MakeLongMp3(scratch.Path(), seconds, how);
        if (mp3.empty()) {
            std::fprintf(stderr, "bench-mp3: cannot make an input file\n");
            return 1;
        }
        std::printf("input: %d s, %s\n", seconds, how.c_str());
    } else {
        std::printf("input: %s\n", mp3.c_str());
    }
    // Both benches always run, even when the first fails. The exit code is 1 if either of them
    // fails.
    const bool decoded = RunDecodeBench(mp3, rounds);
    const bool scanned = RunScanBench(scratch.Path(), rounds);
    return decoded && scanned ? 0 : 1;
}
