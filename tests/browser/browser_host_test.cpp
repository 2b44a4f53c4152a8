// The file browser and the skin chooser through the real home screen, headless, across a
// restart of the host: what was added is still there and available, the chosen skin is the
// item's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HostRun.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::vector<std::string> kPlayer = {"--item", "Tovrel Player=" TOVREL_PLAYER_LIBRARY, "--data-dir",
                                          TOVREL_SOURCE_DIR "/data"};
// The default skin's playlist button, below the title bar and the date line.
const std::string kOpenManager = "wait 1500\ntap 221 119\nwait 300\n";

TEST(BrowserOnTheHost, AddedSongsAndTheChosenSkinSurviveARestart) {
    HostRun run;
    const auto rock = run.Root() / "Storage Card" / "Music" / "Рок";
    std::filesystem::create_directories(rock / "Live");
    const std::filesystem::path audio = TOVREL_SOURCE_DIR "/data/audio";
    std::filesystem::copy_file(audio / "Little Melody.ogg", rock / "Мелодия.ogg");
    std::filesystem::copy_file(audio / "Bell Tones.wav", rock / "bells.WAV");
    std::ofstream(rock / "notes.txt") << "not a song";

    ASSERT_EQ(run.Run(kPlayer, kOpenManager + "command 40034\n"
                                              "pick 1006 Storage Card\n"
                                              "pick 1006 Music\n"
                                              "pick 1006 Рок\n"
                                              "command 40050\n"
                                              "wait 100\n"
                                              "command 1\n"
                                              "wait 100\n"
                                              "command 40051\n"
                                              "wait 100\n"
                                              "pick 1010 sunrise.xml\n"
                                              "wait 100\n"
                                              "command 1\n"
                                              "wait 600\n"
                                              "command 40023\n"
                                              "wait 300\n"
                                              "quit\n"),
              0)
        << run.Errors();
    EXPECT_TRUE(Has(run.Errors(), "[message box] Tovrel Player: 2 File(s) added to playlist successfully."))
        << run.Errors();

    // After the restart the songs are listed with their titles (available), and the item has
    // the sunrise skin's height: its playlist button sits lower than the default skin's.
    ASSERT_EQ(run.Run(kPlayer, "wait 1500\ntap 202 140\nwait 300\ndialogs\nquit\n"), 0) << run.Errors();
    EXPECT_TRUE(Has(run.Output(),
                    "\"bells\"|\"\\Storage Card\\Music\\Рок\\\";\"Мелодия\"|\"\\Storage "
                    "Card\\Music\\Рок\\\"\n"))
        << run.Output();
    std::ifstream config(run.Root() / "Player" / "playlists" / "config", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(config)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Has(bytes, std::string("s\0u\0n\0r\0i\0s\0e\0.\0x\0m\0l", 21))) << bytes.size();
}

}  // namespace
