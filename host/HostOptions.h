// The home screen's command line and item list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct ItemSpec {
    std::string name;            // the registry key's last part, e.g. "Tovrel Player"
    std::filesystem::path path;  // the item library
};

struct HostOptions {
    std::vector<ItemSpec> items;  // from --item; empty: the config file, else the player
    int screenWidth = 240;
    int screenHeight = 320;
    int scale = 0;  // 0: the largest that fits the desktop's available height
    bool headless = false;
    std::optional<std::filesystem::path> script;
    std::optional<std::string> audio;
    std::optional<std::filesystem::path> playerDir;
    std::optional<std::filesystem::path> deviceRoot;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> configFile;
    bool help = false;
    // FILE, FOLDER or URI arguments, as given: songs for the player's current playlist.
    std::vector<std::string> open;
};

// Parses the arguments after the program name. Returns an error text, or empty on success.
std::string ParseOptions(const std::vector<std::string>& args, HostOptions& options);
std::string UsageText();

// Items of the config file: lines "NAME=PATH"; '#' starts a comment line; blank lines are
// skipped. Relative paths are taken from the file's folder. Malformed lines are reported in
// `problems` and skipped.
std::vector<ItemSpec> ReadItemConfig(const std::filesystem::path& file, std::vector<std::string>& problems);

// $XDG_CONFIG_HOME/tovrel/today.conf, or ~/.config/tovrel/today.conf.
std::filesystem::path DefaultConfigFile();
// $XDG_DATA_HOME/TovrelPlayer, or ~/.local/share/TovrelPlayer.
std::filesystem::path DefaultPlayerDir();
std::filesystem::path HomeDir();

}  // namespace host
