// tovrel-skin: a skin author's tool. "check" lists every problem of a skin file; "render" draws
// what the player's item shows in a given state into a PNG file.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "RenderCommand.h"
#include "RuntimeDir.h"
#include "ToolStatus.h"
#include "platform/text.h"

namespace {

// Printed for --help and after every usage error, followed by kExitStatusHelp, so the option list
// here must stay in step with the parsing in main.
const char kHelp[] =
    "Usage:\n"
    "  tovrel-skin check SKIN.xml\n"
    "      Loads the skin and lists every element or property that is missing, unparsable or\n"
    "      duplicated, every image rectangle outside the bitmap, and a missing or unreadable\n"
    "      bitmap, as FILE:LINE:COLUMN: message. Exits 1 when there is any problem.\n"
    "  tovrel-skin render SKIN.xml -o OUT.png [options]\n"
    "      Draws the item as the player shows it, one image pixel per item pixel, the size of\n"
    "      the skin's background rectangle, over a plain backdrop standing for the home screen.\n"
    "      --state stopped|playing|paused   transport state (default stopped)\n"
    "      --elapsed SECONDS                time display (default 0)\n"
    "      --title TEXT                     scrolling title, shown from its first letter\n"
    "                                       (default: the player's own caption, centred)\n"
    "      --scroll N                       scroll offset of the title, in characters\n"
    "      --levels LEFT,RIGHT              level bars, 0 to 100 (default 0,0)\n"
    "      --position MS --duration MS      position slider (default 0 of 1 ms)\n"
    "      --volume 0-100                   volume knob (default 100)\n"
    "      --pressed CODE                   held control: 4 previous, 5 next, 6 position\n"
    "                                       thumb, 7 volume knob, 8 playlist button\n"
    "      --backdrop RRGGBB                colour behind the item (default 3A6EA5)\n"
    "  tovrel-skin --version\n"
    "\n";

// Writes the reason and the full help to stderr and returns kStatusUsage, so each parse failure in
// main is a single return statement.
int Usage(const std::string& why) {
    std::cerr << "tovrel-skin: " << why << "\n\n" << kHelp << kExitStatusHelp;
    return kStatusUsage;
}

// Parses a whole decimal number into out and leaves out unchanged on failure, so callers can check
// its range afterwards only when parsing succeeded.
bool ToInt(const char* s, int& out) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    // This rejects input with no digits, trailing text ("12x" stops at 'x') and overflow from
    // strtol. The explicit INT32 bounds matter because long may be wider than int.
    if (end == s || *end != 0 || errno != 0 || v < INT32_MIN || v > INT32_MAX) {
        return false;
    }
    out = int(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ProvideRuntimeDir();
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
        std::cout << kHelp << kExitStatusHelp;
        // Running with no argument at all counts as misuse, while asking for help explicitly
        // succeeds.
        return argc < 2 ? kStatusUsage : kStatusOk;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::cout << "tovrel-skin " << TOVREL_VERSION << "\n";
        return 0;
    }
    const std::string command = argv[1];
    if (command == "check") {
        if (argc != 3) {
            return Usage("check takes one skin file");
        }
        // The process exit status is whatever RunCheck returns; the help text promises 1 when any
        // problem is found.
        return RunCheck(argv[2]);
    }
    if (command != "render") {
        return Usage("unknown command \"" + command + "\"");
    }
    RenderOptions o;
    // Options and the skin path may come in any order; the one argument without a leading dash is
    // taken as the skin.
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // This is the argument after a, or null when a is the last argument.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Consumes value by advancing i, so the loop's own ++i then steps past it. When there is
        // no value, nothing is consumed and the caller reports the usage error.
        auto needValue = [&]() -> bool { return value != nullptr && (++i, true); };
        // Succeeds only when a value exists, parses completely and lies within [low, high]. For
        // example "--volume 150" parses but fails the range, so usage is reported.
        auto intOption = [&](int& out, int low, int high) -> bool {
            return needValue() && ToInt(value, out) && out >= low && out <= high;
        };
        if (a == "--help" || a == "-h") {
            std::cout << kHelp << kExitStatusHelp;
            return kStatusOk;
        } else if (a == "-o") {
            if (!needValue()) return Usage("-o needs a file");
            o.output = value;
        } else if (a == "--state") {
            if (!needValue()) return Usage("--state needs a value");
            const std::string s = value;
            if (s == "stopped")
                o.playState = PlayState::Stopped;
            else if (s == "playing")
                o.playState = PlayState::Playing;
            else if (s == "paused")
                o.playState = PlayState::Paused;
            else
                return Usage("--state is stopped, playing or paused");
        } else if (a == "--elapsed") {
            if (!intOption(o.elapsedSeconds, 0, INT32_MAX)) return Usage("--elapsed needs seconds");
        } else if (a == "--title") {
            if (!needValue()) return Usage("--title needs a text");
            o.title = text::Utf8ToUtf16(value);
        } else if (a == "--scroll") {
            int n = 0;
            if (!intOption(n, 0, 100000)) return Usage("--scroll needs a character index");
            o.scrollOffset = n;
        } else if (a == "--levels") {
            if (!needValue()) return Usage("--levels needs LEFT,RIGHT");
            const std::string s = value;
            // Splits at the first comma, so "30,70" gives 30 and 70. "30,70,5" fails because
            // "70,5" has trailing text, and "30" with no comma fails too.
            const auto comma = s.find(',');
            if (comma == std::string::npos || !ToInt(s.substr(0, comma).c_str(), o.leftLevel) ||
                !ToInt(s.substr(comma + 1).c_str(), o.rightLevel) || o.leftLevel < 0 || o.leftLevel > 100 ||
                o.rightLevel < 0 || o.rightLevel > 100) {
                return Usage("--levels needs LEFT,RIGHT from 0 to 100");
            }
        } else if (a == "--position") {
            if (!intOption(o.positionMs, 0, INT32_MAX)) return Usage("--position needs milliseconds");
        } else if (a == "--duration") {
            if (!intOption(o.durationMs, 0, INT32_MAX)) return Usage("--duration needs milliseconds");
        } else if (a == "--volume") {
            if (!intOption(o.volume, 0, 100)) return Usage("--volume needs 0 to 100");
        } else if (a == "--pressed") {
            if (!intOption(o.pressed, 4, 8)) return Usage("--pressed needs 4, 5, 6, 7 or 8");
        } else if (a == "--backdrop") {
            if (!needValue()) return Usage("--backdrop needs RRGGBB");
            char* end = nullptr;
            const unsigned long c = std::strtoul(value, &end, 16);
            // The value must be exactly six characters and strtoul must consume all of them. So
            // "3A6EA5" becomes 0x3A6EA5, while "3A6EA" or "3A6EAZ" is refused.
            if (std::strlen(value) != 6 || *end != 0) return Usage("--backdrop needs six hex digits");
            o.backdrop = unsigned(c);
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (o.skin.empty()) {
            o.skin = a;
        } else {
            return Usage("more than one skin file given");
        }
    }
    // Checked only after the loop, because -o and the skin path may appear anywhere among the
    // options.
    if (o.skin.empty() || o.output.empty()) {
        return Usage("render needs a skin file and -o OUT.png");
    }
    // The process exit status is whatever RunRender returns.
    return RunRender(o);
}
