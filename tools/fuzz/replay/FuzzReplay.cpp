// main() for fuzz targets outside a libFuzzer build: runs LLVMFuzzerTestOneInput once on each
// file given on the command line, and on each regular file inside any folder given.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ProgramInfo.h"

// The fuzz target linked into the same program; main calls it once per input, and a broken check
// inside it traps and ends the whole run at that input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// Returns false only when the file cannot be opened. The target's return value is ignored, so a
// replay that returns has passed.
bool Replay(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Copy into an exactly sized buffer so a read past the end is caught by the sanitizers.
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    // An empty file is passed as a null pointer with size 0 rather than the data pointer of an
    // empty vector.
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = std::filesystem::path(argv[0]).filename().string();
    const std::string usage = "Usage: " + program +
                              " [--] FILE_OR_FOLDER...\n"
                              "Runs the fuzz target once on each file, and on each file inside each folder\n"
                              "(a crashing input found by the fuzzer, replayed under any build). Arguments\n"
                              "starting with '-' are options; after \"--\" every argument is an input.\n";
    // When help or version was asked for and answered, the program ends here with 0.
    if (AnswerHelpOrVersion(argc, argv, program.c_str(), usage.c_str())) return 0;
    std::vector<std::string> inputs;
    bool optionsEnd = false;
    // The first "--" ends option parsing, and later ones are inputs. A lone "-" counts as an input
    // because an option needs more than one character. For example, `replay -- -crash` replays a
    // file named "-crash".
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s (try --help)\n", program.c_str(), arg.c_str());
            return 2;
        } else {
            inputs.push_back(arg);
        }
    }
    if (inputs.empty()) {
        std::fputs(usage.c_str(), stderr);
        return 2;
    }
    int failures = 0;
    int replayed = 0;
    for (const std::string& input : inputs) {
        const std::filesystem::path path(input);
        std::error_code error;
        // Both filesystem calls take an error code and so never throw here. A path that cannot be
        // checked is not a directory and goes to Replay, which reports it as a failure. A folder
        // that cannot be opened leaves the iterator empty and adds no inputs.
        if (std::filesystem::is_directory(path, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, error)) {
                if (entry.is_regular_file()) {
                    failures += Replay(entry.path()) ? 0 : 1;
                    ++replayed;
                }
            }
        } else {
            failures += Replay(path) ? 0 : 1;
            ++replayed;
        }
    }
    std::fprintf(stderr, "replayed %d input(s)\n", replayed);
    // The replayed count includes unreadable files; any of them makes the exit status 1.
    return failures == 0 ? 0 : 1;
}
