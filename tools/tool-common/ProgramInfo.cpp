/*
 * Checks the arguments in order before any other work: the first --version, --help or -h found
 * decides what is printed, and a lone "--" ends the search with nothing printed.
 */
#include "ProgramInfo.h"

#include <cstdio>
#include <cstring>

const char* ProductVersion() { return TOVREL_VERSION; }

bool AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) return false;
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program, ProductVersion());
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}
