// tovrel-play: plays audio files through the player's engine; also shows what the player knows
// of a file and decodes MP3 to WAV.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "FileInfo.h"
#include "HostPaths.h"
#include "PlaySession.h"
#include "PlaylistExchange.h"
#include "RuntimeDir.h"
#include "ToolStatus.h"
#include "WavExport.h"
#include "decoders/mp3/Mp3Probe.h"
#include "platform/files.h"
#include "platform/wave.h"

namespace {

// Printed followed by kExitStatusHelp, on stderr by Usage and on stdout for -h or --help.
constexpr const char* kUsage =
    "Usage: tovrel-play [--output alsa|null|fast|file:PATH] FILE...\n"
    "       tovrel-play info FILE...\n"
    "       tovrel-play [-o OUT.wav] FILE\n"
    "       tovrel-play [--device-root DIR] export PLAYLIST.pl OUT.m3u8\n"
    "       tovrel-play [--device-root DIR] import IN.m3u|IN.m3u8|IN.pls OUT.pl\n"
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
    "  export         writes a player's playlist as M3U8 with the full paths of its songs, for\n"
    "                 another player\n"
    "  import         reads an M3U, M3U8 or PLS playlist of another player into a player's\n"
    "                 playlist; entries that are not local files, lie outside the device root\n"
    "                 or are missing are reported and left out\n"
    "  --device-root DIR  the folder the player's device paths start from (as tovrel-today's;\n"
    "                 default: the home folder)\n"
    "  -h, --help     show this text\n"
    "  --version      print the version\n"
    "\n";

// Prints every input's info, then decodes to WAV only when -o was given and every file printed
// without error; main ensures -o comes with exactly one input.
int Info(const std::vector<std::string>& inputs, const std::string& wavPath) {
    UseHostRootAsDevice();
    ToolStatus status = kStatusOk;
    for (const std::string& input : inputs) {
        const ToolStatus one = PrintFileInfo(std::cout, input);
        // Keeps the first failing status, so a later success cannot hide it.
        if (status == kStatusOk) status = one;
    }
    if (!wavPath.empty() && status == kStatusOk) {
        // Checked here so a non-MP3 input gets its own status before any WAV file is created.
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

// An empty reason prints only the usage text, as main does for a bad combination of arguments.
int Usage(const std::string& why) {
    if (!why.empty()) std::cerr << "tovrel-play: " << why << "\n";
    std::cerr << kUsage << kExitStatusHelp;
    return kStatusUsage;
}

// export/import: the two files, under the device root the player uses.
int Exchange(const std::string& verb, const std::vector<std::string>& args, const std::string& root) {
    if (args.size() != 2) return Usage(verb + " takes two files");
    std::filesystem::path folder = root;
    // With no --device-root the home folder is used, and / when HOME is unset or empty.
    if (folder.empty()) {
        const char* home = std::getenv("HOME");
        folder = home != nullptr && *home != 0 ? home : "/";
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::cerr << "tovrel-play: the device root " << folder.string() << " is not a folder\n";
        return kStatusFolder;
    }
    // Made absolute and canonical before it is set, so device paths are resolved from one spelling
    // of the folder.
    files::SetDeviceRoot(std::filesystem::weakly_canonical(std::filesystem::absolute(folder), ec));
    // Any verb but export means import; main calls this only with those two.
    return verb == "export" ? ExportPlaylist(args[0], args[1], std::cerr)
                            : ImportPlaylist(args[0], args[1], std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    ProvideRuntimeDir();
    std::string deviceRoot;
    // --device-root is taken out first, wherever it stands, by shifting later arguments down two
    // places: [prog, --device-root, D, export, a, b] becomes [prog, export, a, b] with argc 4.
    // Only the first occurrence is taken, and one in last place, having no value, is left in argv.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--device-root") {
            deviceRoot = argv[i + 1];
            for (int k = i; k + 2 < argc; ++k) argv[k] = argv[k + 2];
            argc -= 2;
            break;
        }
    }
    // The verbs count only as the first argument left, so anything before them sends the run down
    // the play path.
    if (argc > 1 && (std::string(argv[1]) == "export" || std::string(argv[1]) == "import")) {
        return Exchange(argv[1], std::vector<std::string>(argv + 2, argv + argc), deviceRoot);
    }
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
            // -o and --output share the value check; -o sets the WAV path and --output the backend
            // spec.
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
    // -o needs exactly one input and cannot be combined with --output.
    if (inputs.empty() || (!wavPath.empty() && inputs.size() != 1) || (!wavPath.empty() && !output.empty())) {
        return Usage("");
    }
    // Both info and -o go through Info; only playing uses the backend, which is set before any
    // file is played.
    if (info || !wavPath.empty()) return Info(inputs, wavPath);
    if (!output.empty() && !wave::SetBackend(output)) return Usage("unknown output " + output);
    return PlayFiles(inputs);
}
