/*
 * Turns the command line into HostOptions and reads the item list of the config file; both share
 * ParseItem for "NAME=PATH". ParseOptions walks the arguments once, with the value lambda
 * consuming each option's value. It returns at the first error, leaving options partly filled. The
 * default config and player folder paths come from the XDG variables when they are absolute, else
 * from the home folder.
 */
#include "HostOptions.h"

#include <cstdlib>
#include <fstream>

#include "ScreenKeys.h"

namespace host {
namespace {

// "240x320": x is at 3, stoi reads "240" using 3 characters, equal to x, then "320" whole.
// "240x320px" fails because only 3 of its 5 remaining characters are used. stoi throws on text
// that is not a number or is out of int range, which is caught as false. Width and height are
// written before the range check, so after false they may hold rejected values.
bool ParseSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    try {
        std::size_t used = 0;
        width = std::stoi(text.substr(0, x), &used);
        if (used != x) {
            return false;
        }
        const std::string rest = text.substr(x + 1);
        height = std::stoi(rest, &used);
        return used == rest.size() && width >= 120 && height >= 160 && width <= 2048 && height <= 2048;
    } catch (...) {
        return false;
    }
}

// Strips spaces, tabs and carriage returns at both ends, so a config file with CRLF line ends
// parses; an all-blank line gives an empty string.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Splits at the first '=', so the path may itself contain '=': "Tovrel Player = /lib/x.so" gives
// the name "Tovrel Player" and the path "/lib/x.so".
bool ParseItem(const std::string& text, ItemSpec& item) {
    const auto eq = text.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    item.name = Trim(text.substr(0, eq));
    item.path = Trim(text.substr(eq + 1));
    // The name becomes a registry key's last part: no backslashes, at most 31 characters.
    return !item.name.empty() && item.name.size() <= 31 && item.name.find('\\') == std::string::npos &&
           !item.path.empty();
}

}  // namespace

std::string UsageText() {
    return "usage: tovrel-today [options] [FILE|FOLDER|URI]...\n"
           "  FILE, FOLDER, URI    songs appended to the player's current playlist, the first played:\n"
           "                       MP3, Ogg Vorbis, FLAC, Opus and WAV files, folders (every depth),\n"
           "                       file:// URIs, M3U, M3U8 and PLS playlists. A screen already\n"
           "                       running on the player folder takes them and comes to the front\n"
           "  --item NAME=PATH     show the item library PATH as NAME (repeatable; replaces the config "
           "file)\n"
           "  --screen WxH         device screen size in pixels (default 240x320)\n"
           "  --scale N            window pixels per device pixel, 1 to 4 (default: the largest at\n"
           "                       which the window fits the desktop's available height)\n"
           "  --headless           no window: Qt's offscreen platform, message boxes on standard error\n"
           "  --script FILE        headless script, one command a line: tap/down/move/up X Y, key NAME\n"
           "                       (up, down, left, right, enter, escape, tab, space, media-play,\n"
           "                       media-next, media-prev, media-stop, a character, text:WORD),\n"
           "                       drop X Y PATH, wait MS, shot FILE.png, quit; dialogs by control id:\n"
           "                       command ID, pick ID TEXT, pickrow ID N, type ID TEXT, dialogs (prints\n"
           "                       the open dialogs and their controls)\n"
           "  --audio BACKEND      sound backend: auto, alsa, null, fast, file:PATH, none\n"
           "  --player-dir DIR     the player folder (default $XDG_DATA_HOME/TovrelPlayer)\n"
           "  --device-root DIR    the folder the device's \\ maps to (default the home folder)\n"
           "  --data-dir DIR       where the default skins, demo tracks and help page are\n"
           "  --config FILE        the item list (default $XDG_CONFIG_HOME/tovrel/today.conf)\n"
           "  --shots DIR          headless without a script: press play, play the playlist once through,\n"
           "                       save a screenshot every few seconds into DIR, then exit\n"
           "  --shot-every MS      the interval of those screenshots (default 3000; 0: only the last)\n"
           "  --version            print the version and exit\n" +
           std::string(PlayerKeysText());
}

std::string ParseOptions(const std::vector<std::string>& args, HostOptions& options) {
    // Set by "--": from then on every argument, even one starting with '-', is a location.
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Any argument not starting with '-' is a location wherever it stands, even between
        // options; an empty argument is kept too, and a lone "-" is an unknown option.
        if (onlyFiles || arg.empty() || arg[0] != '-') {
            options.open.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyFiles = true;
            continue;
        }
        // Advances i past the value, so the loop does not see it again; the value is taken as it
        // is, and "--script --headless" takes "--headless" as the script file.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // --help only sets the flag and parsing goes on, so a later bad argument still returns an
        // error.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--item") {
            ItemSpec item;
            if (!value(v) || !ParseItem(v, item)) {
                return "--item needs NAME=PATH (a name of at most 31 characters without a backslash)";
            }
            // Repeated --item options accumulate in the order given.
            options.items.push_back(item);
        } else if (arg == "--screen") {
            if (!value(v) || !ParseSize(v, options.screenWidth, options.screenHeight)) {
                return "--screen needs WIDTHxHEIGHT between 120x160 and 2048x2048";
            }
        } else if (arg == "--scale") {
            // Exactly one character from '1' to '4' is accepted, so "02" or "10" is refused; '3' -
            // '0' then gives 3.
            if (!value(v) || v.size() != 1 || v[0] < '1' || v[0] > '4') {
                return "--scale needs 1, 2, 3 or 4";
            }
            options.scale = v[0] - '0';
        } else if (arg == "--script") {
            if (!value(v)) {
                return "--script needs a file";
            }
            options.script = v;
        } else if (arg == "--audio") {
            if (!value(v)) {
                return "--audio needs a backend";
            }
            options.audio = v;
        } else if (arg == "--player-dir") {
            if (!value(v)) {
                return "--player-dir needs a folder";
            }
            options.playerDir = v;
        } else if (arg == "--device-root") {
            if (!value(v)) {
                return "--device-root needs a folder";
            }
            options.deviceRoot = v;
        } else if (arg == "--data-dir") {
            if (!value(v)) {
                return "--data-dir needs a folder";
            }
            options.dataDir = v;
        } else if (arg == "--config") {
            if (!value(v)) {
                return "--config needs a file";
            }
            options.configFile = v;
        } else {
            return "unknown option " + arg;
        }
    }
    // Checked after the loop, so --script and --headless may come in either order.
    if (options.script && !options.headless) {
        return "--script needs --headless";
    }
    return {};
}

// A file that cannot be opened gives no items and no problem, since the first getline fails. The
// line number counts every line, blank and comment ones too, so reported numbers match the file.
std::vector<ItemSpec> ReadItemConfig(const std::filesystem::path& file, std::vector<std::string>& problems) {
    std::vector<ItemSpec> items;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        ItemSpec item;
        if (!ParseItem(line, item)) {
            problems.push_back(file.string() + ":" + std::to_string(number) + ": expected NAME=PATH");
            continue;
        }
        // A relative path is taken from the config file's folder: "items/x.so" in
        // /home/u/.config/tovrel/today.conf becomes /home/u/.config/tovrel/items/x.so. A config
        // file given as a bare name has an empty parent, so the path stays relative to the working
        // folder.
        if (item.path.is_relative()) {
            item.path = file.parent_path() / item.path;
        }
        items.push_back(item);
    }
    return items;
}

std::filesystem::path HomeDir() {
    // An unset or empty HOME falls back to the current working folder.
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] != 0 ? std::filesystem::path(home) : std::filesystem::current_path();
}

std::filesystem::path DefaultConfigFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME is used; a relative or empty value falls back to ~/.config.
    const std::filesystem::path base =
        config != nullptr && config[0] == '/' ? std::filesystem::path(config) : HomeDir() / ".config";
    return base / "tovrel" / "today.conf";
}

std::filesystem::path DefaultPlayerDir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    // As for the config file, only an absolute XDG_DATA_HOME is used; otherwise ~/.local/share.
    const std::filesystem::path base =
        data != nullptr && data[0] == '/' ? std::filesystem::path(data) : HomeDir() / ".local" / "share";
    return base / "TovrelPlayer";
}

}  // namespace host
