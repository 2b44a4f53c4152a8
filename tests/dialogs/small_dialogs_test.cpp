// The about box and the help page.
#include "ManagerHost.h"
#include "dialogs/DialogIds.h"
#include "platform/files.h"
#include "platform/text.h"

namespace dialogtest {
namespace {

TEST_F(ManagerTest, AboutOpensOverTheManagerAndCloses) {
    OpenManager();
    Command(ID_ABOUT);
    EXPECT_EQ(Dialogs().substr(0, Dialogs().find("dialog \"Dialog\"")),
              "dialog \"Tovrel Player\" active\n"
              "  -1 static \"Tovrel Player " TOVREL_VERSION
              "\"\n"
              "  -1 static \"Made by the Tovrel developers\"\n"
              "  -1 static \"MP3, Ogg Vorbis, FLAC, Opus and WAV on your home screen\"\n");
    Command(IDOK);
    EXPECT_EQ(Dialogs().find("Tovrel Player"), std::string::npos);
    EXPECT_NE(Dialogs().find("dialog \"Dialog\" active"), std::string::npos);
}

TEST_F(ManagerTest, HelpOpensThePageInTheDesktopBrowserAndSaysWhereItIsWhenNoneStarts) {
    OpenManager();
    Command(ID_HELP);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].program, "xdg-open");
    EXPECT_EQ(launches[0].arguments,
              std::vector<std::string>{(host->root() / "player" / "help" / "TovrelPlayer.htm").string()});
    EXPECT_TRUE(boxes.empty());
    // A browser that does not start: the user is told, and where the page is.
    process::SetHook([this](const process::Launch& launch) {
        launches.push_back(launch);
        return false;
    });
    HWND manager = GetActiveWindow();
    Command(ID_HELP);
    EXPECT_EQ(launches.size(), 2u);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, manager);
    EXPECT_EQ(boxes[0].caption, u"Tovrel Player");
    const std::string said = text::Utf16ToUtf8(boxes[0].text);
    EXPECT_NE(said.find("could not be opened"), std::string::npos) << said;
    EXPECT_NE(said.find((host->root() / "player" / "help" / "TovrelPlayer.htm").string()), std::string::npos)
        << said;
    EXPECT_NE(Dialogs().find("dialog \"Dialog\" active"), std::string::npos);
}

}  // namespace
}  // namespace dialogtest
