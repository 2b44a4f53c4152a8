// The skin checker and the tovrel-skin tool, and the skins shipped in data/skins.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "SkinCheck.h"
#include "SkinFixture.h"
#include "skin/SkinFiles.h"
#include "skin/SkinLoader.h"

using namespace skintest;

namespace {

// Replaces only the first occurrence of from; when from is absent it records a non-fatal failure
// naming the missing piece and returns s unchanged, so one stale edit does not stop the rest of
// the test.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

int LineOf(const std::string& text, const std::string& needle, std::size_t from = 0) {
    const auto at = text.find(needle, from);
    return at == std::string::npos ? -1 : 1 + int(std::count(text.begin(), text.begin() + at, '\n'));
}

// Messages of the problems, each prefixed with its line.
std::vector<std::string> Messages(const std::vector<SkinProblem>& problems) {
    std::vector<std::string> out;
    for (const SkinProblem& p : problems) {
        out.push_back(std::to_string(p.line) + ": " + p.message);
    }
    return out;
}

// True when any message contains piece as a substring; an empty list always gives false, and the
// tests wrap a single message in braces to check that one alone.
bool Has(const std::vector<std::string>& messages, const std::string& piece) {
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return m.find(piece) != std::string::npos; });
}

// The fixture's default bitmap plus the default skin form the baseline that every other test
// breaks in one place; here CheckSkin must return an empty list.
TEST(SkinCheck, ACompleteSkinHasNoProblems) {
    SkinFolder folder;
    folder.WriteBitmap();
    folder.WriteSkin("ok.xml");
    EXPECT_TRUE(CheckSkin(kSkinsFolder, u"ok.xml").empty());
}

// Each edit below plants one problem in the default skin, and the expected messages pin its kind,
// the line it is reported at and, where there is one, a second line.
TEST(SkinCheck, ListsEveryKindOfProblemWithItsLine) {
    SkinFolder folder;
    folder.WriteBitmap();
    std::string x = SkinXml(SkinSpec{});
    // A leading zero makes the id unparsable, and because no other Button carries id 7 the element
    // also counts as missing, which gives two reports from this one edit.
    x = Replace(x, "<Button id=\"7\">", "<Button id=\"07\">");
    // With xClick gone from Button 4, the expected message names Button 5's line as where the
    // value comes from, which matches the loader's rule of borrowing a missing property from the
    // next element.
    x = Replace(x, "<xClick>40</xClick>", "");  // Button 4
    x = Replace(x, "<size>8</size><FontName>DejaVu Sans</FontName><name>time",
                "<size>abc</size><FontName>DejaVu Sans</FontName><name>time");
    // An x of 155 with the image's width of 10 ends at column 165, past the 160-column bitmap, so
    // the "on" image is reported as lying outside it.
    x = Replace(x, "<xResOn>60</xResOn>", "<xResOn>155</xResOn>");  // Button 5 "on" image
    x = Replace(x, "<Volume id=\"15\">", "<Other id=\"15\">");
    x = Replace(x, "</Volume>", "</Other>");
    // The appended copy of Button 3 is the duplicate, reported at its own line with the first
    // one's line, and the id-less Button is reported as having no id.
    x = Replace(x, "</Skin>", "<Button id=\"3\"><x>1</x></Button>\n<Button><x>1</x></Button>\n</Skin>");
    folder.WriteText("bad.xml", x);

    const std::vector<SkinProblem> problems = CheckSkin(kSkinsFolder, u"bad.xml");
    const std::vector<std::string> m = Messages(problems);
    std::string all;
    for (const std::string& s : m) {
        all += s + "\n";
    }
    // Puts the whole numbered list into every failure below, so a wrong or missing message can be
    // seen next to what was reported.
    SCOPED_TRACE(all);
    const std::string buttonLine = std::to_string(LineOf(x, "<Button id=\"3\"><x>1"));
    EXPECT_TRUE(Has(m, buttonLine + ": duplicated Button 3 (first at line " +
                           std::to_string(LineOf(x, "<Button id=\"3\">")) + ")"));
    EXPECT_TRUE(Has(m, std::to_string(LineOf(x, "<Button><x>")) + ": <Button> has no id"));
    EXPECT_TRUE(Has(m, std::to_string(LineOf(x, "id=\"07\"")) + ": unparsable id \"07\""));
    EXPECT_TRUE(Has(m, std::to_string(LineOf(x, "<Button id=\"4\">")) +
                           ": missing property <xClick> in Button 4 (the loader takes the one at line " +
                           std::to_string(LineOf(x, "<Button id=\"5\">")) + " instead)"));
    EXPECT_TRUE(Has(m, "unparsable number \"abc\" in <size> of Font 13 (reads as 0)"));
    EXPECT_TRUE(Has(m, "Button 5 \"on\" image (155, 80, 10 x 8) lies outside the bitmap (160 x 100)"));
    EXPECT_TRUE(Has(m, "0: missing element <Volume id=\"15\">"));
    EXPECT_TRUE(Has(m, "missing element <Button id=\"7\">"));
    // Every problem that has a place in the file must also have a positive column; only the line-0
    // reports, the missing elements, are exempt.
    for (const SkinProblem& p : problems) {
        if (p.line > 0) {
            EXPECT_GT(p.column, 0) << p.message;
        }
    }
    // Nothing else is reported.
    EXPECT_EQ(problems.size(), 8u);
}

// Three stages share one folder: a missing bitmap, then a file under that name that is not a
// readable bitmap, then XML that does not parse; each stage must give exactly one problem.
TEST(SkinCheck, ReportsTheBitmapAndParseErrors) {
    SkinFolder folder;
    SkinSpec spec;
    spec.bmp = "gone.bmp";
    folder.WriteSkin("a.xml", spec);
    std::vector<SkinProblem> p = CheckSkin(kSkinsFolder, u"a.xml");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].message, "bitmap \"gone.bmp\" is missing");
    EXPECT_EQ(p[0].line, 3);

    // The file starts like a bitmap but has no real bitmap content, so the report turns from
    // "missing" to "cannot be read".
    folder.WriteText("gone.bmp", "BMnot really");
    p = CheckSkin(kSkinsFolder, u"a.xml");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NE(p[0].message.find("cannot be read"), std::string::npos);

    folder.WriteText("broken.xml", "<Skin>\n  <Header id='100'>\n</Skin>");
    p = CheckSkin(kSkinsFolder, u"broken.xml");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].line, 3);
    EXPECT_NE(p[0].message.find("line 3"), std::string::npos);
}

// Level updates repaint only the level area: a bar outside it is reported at its element.
TEST(SkinCheck, WarnsWhenALevelBarLiesOutsideTheLevelArea) {
    SkinFolder folder;
    folder.WriteBitmap();
    // One configuration: the level area's height, the right bar's top row, and the message pieces
    // expected in report order, left bar first.
    struct Case {
        int areaHeight;
        int rightBarTop;
        std::vector<std::string> expected;  // pieces, one per problem
    };
    // The right bar is 4 rows high, so moving its top from 52 to 53 moves its bottom down by one
    // row; the first case shows that an area of 11 rows ends exactly at the bar that starts at row
    // 52, so row 53 puts the bar one row out.
    const Case cases[] = {
        {11, 52, {}},                                   // the area covers both bars
        {4, 52, {"right level bar (0, 52, 60 x 4)"}},   // the left bar only, as the old skins had it
        {11, 53, {"right level bar (0, 53, 60 x 4)"}},  // drawn with the left bar's height: one row out
        {0, 52, {"left level bar (0, 45, 60 x 4)", "right level bar"}},  // a flat area repaints neither
    };
    for (const Case& c : cases) {
        SkinSpec spec;
        // buttons[9] sets the level area's height and buttons[11] the right bar's top; every other
        // value stays at the SkinSpec default.
        spec.buttons[9].h = c.areaHeight;
        spec.buttons[11].y = c.rightBarTop;
        const std::string x = SkinXml(spec);
        folder.WriteText("levels.xml", x);
        const auto messages = Messages(CheckSkin(kSkinsFolder, u"levels.xml"));
        // The count must match exactly, so an area that covers a bar must produce no report for it
        // at all.
        ASSERT_EQ(messages.size(), c.expected.size()) << c.areaHeight << "/" << c.rightBarTop;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_TRUE(Has({messages[i]}, c.expected[i])) << messages[i];
            EXPECT_TRUE(Has({messages[i]}, "outside the level area")) << messages[i];
            // The line prefix of each message must be the line of Button 11 for the right bar and
            // of Button 10 for the left one.
            const bool right = Has({messages[i]}, "right");
            EXPECT_EQ(messages[i].substr(0, messages[i].find(':')),
                      std::to_string(LineOf(x, right ? "<Button id=\"11\">" : "<Button id=\"10\">")));
        }
    }
}

// The skins installed with the player are complete and load fully.
TEST(ShippedSkins, AreCompleteAndLoad) {
    // Pointing the device root at the source tree's data folder makes the "\skins\" path resolve
    // to the skins in the repository, not to test fixtures.
    const std::filesystem::path skins = std::filesystem::path(TOVREL_SOURCE_DIR) / "data";
    files::SetDeviceRoot(skins);
    const std::vector<std::u16string> names = EnumerateSkinFiles(u"\\skins\\");
    ASSERT_GE(names.size(), 2u);
    // At least one shipped skin must be 240 pixels wide; any other width only needs to be
    // positive.
    bool defaultWidth = false;
    for (const std::u16string& name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        // Any checker problem in a shipped skin fails the test and shows its line and message.
        for (const SkinProblem& p : CheckSkin(u"\\skins\\", name)) {
            ADD_FAILURE() << p.line << ": " << p.message;
        }
        SkinLayout layout;
        LoadSkin(layout, u"\\skins\\", name);
        EXPECT_GT(layout.Height(), 0);
        defaultWidth = defaultWidth || layout.Width() == 240;
        EXPECT_TRUE(layout.background.image);
        EXPECT_TRUE(layout.timeFont.font);
        EXPECT_TRUE(layout.titleFont.font);
        // Each element must have an "on" image exactly when SkinElementHasOnImage says so, and
        // every placement must have a positive width.
        for (int id = 0; id < SKIN_ELEMENT_COUNT; ++id) {
            EXPECT_EQ(bool(layout.elements[id].onImage), SkinElementHasOnImage(id)) << id;
            EXPECT_GT(RectWidth(layout.elements[id].placement), 0) << id;
        }
        EXPECT_GT(layout.volumeDial.radius, 0);
        EXPECT_LT(layout.volumeDial.startAngle, layout.volumeDial.endAngle);
    }
    EXPECT_TRUE(defaultWidth);
}

// tovrel-skin as a user runs it.
class ToolTest : public ::testing::Test {
protected:
    // Runs the built tool through the shell, with stderr merged into the captured output and
    // XDG_RUNTIME_DIR unset; output is read in 512-byte pieces until end of file, and the call
    // returns the exit status, or -1 when popen failed or the child did not exit normally.
    int Run(const std::string& args, std::string* output = nullptr) {
        // As on a machine without a session: Qt would like a runtime folder.
        const std::string command =
            "env -u XDG_RUNTIME_DIR " + std::string(TOVREL_BIN_DIR) + "/tovrel-skin " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string text;
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) {
            text += buffer;
        }
        const int status = pipe ? pclose(pipe) : -1;
        if (output) {
            *output = text;
        }
        // A child killed by a signal has no exit status, so it gives -1, which none of the tests
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Each test gets a fresh fixture, so a folder is never shared between tests.
    SkinFolder folder;
};

// Exit statuses: 0 for a skin without problems, 1 when problems are printed, 2 when the file
// argument is missing; each problem is printed as path:line:.
TEST_F(ToolTest, CheckPrintsPlacesAndFailsOnProblems) {
    folder.WriteBitmap();
    folder.WriteSkin("ok.xml");
    // A non-numeric radius is a checker problem, so the tool reports it and exits with status 1.
    std::string x = Replace(SkinXml(SkinSpec{}), "<radius>15</radius>", "<radius>big</radius>");
    folder.WriteText("bad.xml", x);
    const std::string dir = (folder.root() / "skins").string();
    std::string out;
    EXPECT_EQ(Run("check " + dir + "/ok.xml", &out), 0) << out;
    EXPECT_EQ(Run("check " + dir + "/bad.xml", &out), 1);
    EXPECT_NE(out.find(dir + "/bad.xml:" + std::to_string(LineOf(x, "<radius>")) + ":"), std::string::npos)
        << out;
    EXPECT_EQ(Run("check", &out), 2);
}

// Renders with every display option set, then checks that the PNG has the item's size, 160 x 80,
// and not the bitmap's 160 x 100.
TEST_F(ToolTest, RenderWritesAnImageOfTheItemsSize) {
    folder.WriteBitmap();
    folder.WriteSkin("ok.xml");
    const std::string dir = (folder.root() / "skins").string();
    const std::string png = (folder.root() / "out.png").string();
    std::string out;
    ASSERT_EQ(Run("render " + dir + "/ok.xml -o " + png +
                      " --state playing --elapsed 61 --title Hello --levels 40,60 --position 5 --duration 10"
                      " --volume 30 --pressed 6 --backdrop 112233",
                  &out),
              0)
        << out;
    // Reads the 8-byte PNG signature and the start of the IHDR chunk: bytes 16 to 19 hold the
    // width and bytes 20 to 23 the height, both big-endian.
    std::ifstream in(png, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_EQ(header[1], 'P');
    const unsigned width = header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
    const unsigned height = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
    EXPECT_EQ(width, 160u);
    EXPECT_EQ(height, 80u);
    // A volume above 100, and a pressed control value of 3, are rejected as bad arguments with
    // status 2.
    EXPECT_EQ(Run("render " + dir + "/ok.xml -o " + png + " --volume 101", &out), 2);
    EXPECT_EQ(Run("render " + dir + "/ok.xml -o " + png + " --pressed 3", &out), 2);
    EXPECT_EQ(Run("--help", &out), 0);
    EXPECT_NE(out.find("--backdrop RRGGBB"), std::string::npos);
}

// Each broken input maps to its own exit status: 3 for a missing file, 4 for a folder, 5 for an
// unreadable file, 6 for content of the wrong kind.
TEST_F(ToolTest, EachFailureHasItsOwnMessageAndStatus) {
    folder.WriteSkin("nobitmap.xml");  // names test.bmp, which is not there
    SkinSpec other;
    other.bmp = "fake.bmp";
    folder.WriteSkin("fakebitmap.xml", other);
    folder.WriteText("fake.bmp", "not a bitmap");
    // The file holds only a PNG signature, so it is not XML and the tool must say it is not a skin
    // file.
    folder.WriteText("image.xml", "\x89PNG\r\n\x1A\n");
    const std::string dir = (folder.root() / "skins").string();
    // A directory named like a skin file tests the folder case, which has status 4.
    std::filesystem::create_directories(dir + "/folder.xml");
    const std::string png = " -o " + (folder.root() / "out.png").string();
    const struct {
        const char* what;
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"missing skin", "render " + dir + "/gone.xml" + png, 3, "gone.xml: no such file"},
        {"missing skin, check", "check " + dir + "/gone.xml", 3, "gone.xml: no such file"},
        {"folder", "render " + dir + "/folder.xml" + png, 4, "is a folder, not a file"},
        {"no skin at all", "check " + dir + "/image.xml", 6, "not a skin file"},
        {"missing bitmap", "render " + dir + "/nobitmap.xml" + png, 3, "test.bmp: no such file"},
        {"bitmap of no known kind", "render " + dir + "/fakebitmap.xml" + png, 6,
         "fake.bmp: not a BMP file this player reads"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(Run(c.args, &out), c.status) << c.what << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << "\n" << out;
        // The environment variable was unset on purpose, so no output may mention it, including
        // any warning about it.
        EXPECT_EQ(out.find("XDG_RUNTIME_DIR"), std::string::npos) << c.what << "\n" << out;
    }
    // No failing render may leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.root() / "out.png"));

    folder.WriteText("locked.xml", SkinXml(SkinSpec{}));
    std::filesystem::permissions(dir + "/locked.xml", std::filesystem::perms::none);
    // The check is skipped when the current user can still read the file despite the removed
    // permissions, because then there is no read failure to report.
    if (!testsupport::ReadableDespitePermissions(dir + "/locked.xml")) {
        std::string out;
        EXPECT_EQ(Run("check " + dir + "/locked.xml", &out), 5) << out;
        EXPECT_NE(out.find("cannot be read"), std::string::npos) << out;
    }
}

}  // namespace
