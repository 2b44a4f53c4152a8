// Settings file, player folder and the line-file form.
#include "PlaylistFixture.h"
#include "lists/LineFile.h"

namespace playlist_test {
namespace {

using SettingsTest = PlaylistFixture;

TEST_F(SettingsTest, PlayerFolderIsTheRegisteredLibraryFolder) {
    struct Case {
        const char16_t* value;  // null: no value
        const char16_t* folder;
    };
    // A value this long gives an empty folder rather than a cut one.
    const std::u16string tooLong = u"\\" + std::u16string(300, u'x') + u"\\lib.dll";
    const Case cases[] = {
        {u"\\Program Files\\Player\\tovrelplayer.dll", u"\\Program Files\\Player\\"},
        // Any file name length: cut at the last backslash, not at a fixed length.
        {u"\\Apps\\TP\\player.so", u"\\Apps\\TP\\"},
        {u"\\x.dll", u"\\"},
        {u"tovrelplayer.dll", u""},
        {tooLong.c_str(), u""},
        {nullptr, u""},
    };
    for (const Case& c : cases) {
        // The key is deleted each time so that a value left from the previous case cannot stand in
        // for a missing one.
        registry::DeleteKey(HKEY_LOCAL_MACHINE, kPlayerItemKey);
        if (c.value) registry::SetString(HKEY_LOCAL_MACHINE, kPlayerItemKey, kPlayerItemValue, c.value);
        // The buffer starts at '?', which shows that the failing cases write an empty string
        // rather than leaving the buffer alone.
        TextBuffer folder = {u'?'};
        GetPlayerFolder(folder);
        EXPECT_EQ(std::u16string(folder), c.folder) << text::Utf16ToUtf8(c.value ? c.value : u"(none)");
    }
}

TEST_F(SettingsTest, RegistryStringIsEmptyOnFailure) {
    // Both units start as '?', and each failure must clear the first one.
    TextBuffer out = {u'?', u'?'};
    EXPECT_FALSE(ReadRegistryString(u"SOFTWARE\\Nowhere", u"DLL", out));
    EXPECT_EQ(out[0], 0);
    EXPECT_FALSE(ReadRegistryString(kPlayerItemKey, u"Missing", out));
    EXPECT_EQ(out[0], 0);
    // Keys and names match without regard to case, as on the device.
    EXPECT_TRUE(ReadRegistryString(u"software\\microsoft\\TODAY\\items\\tovrel player", u"dll", out));
    EXPECT_EQ(std::u16string(out), u"\\Player\\tovrelplayer.dll");
}

TEST_F(SettingsTest, LineReadersAgreeOnEveryRule) {
    // Byte by byte (ReadTextLine) and block by block (LineReader) give the same lines.
    // Lines longer than the longest kept (4 KB) and than a block (64 KB) are cut and the rest
    // passed over; so is one that ends at the end of the file.
    std::string huge(200000, 'y');
    // A lone CR and a NUL in the part that is passed over must not end the line early: the next
    // line read is still "z".
    huge[5000] = '\r';
    huge[70000] = '\0';
    // Traced: "ab" ends at its CR LF. "c\0d" gives "cd" because NUL bytes are dropped. Then comes
    // an empty line. The 300 x, 200000 y and 5000 v are each cut to 259 units. Bytes E9 and FF
    // each become the unit of the same value. The final 70000 w have no break, so that line is cut
    // too and reported with false.
    const std::string bytes = std::string("ab\r\nc\0d\n\n", 9) + std::string(300, 'x') + "\n" + huge +
                              "\nz\n" + std::string(5000, 'v') + "\n\xE9\xFF" + "\r\n" +
                              std::string(70000, 'w');
    const std::vector<std::pair<std::u16string, bool>> expected = {{u"ab", true},
                                                                   {u"cd", true},
                                                                   {u"", true},
                                                                   {std::u16string(259, u'x'), true},
                                                                   {std::u16string(259, u'y'), true},
                                                                   {u"z", true},
                                                                   {std::u16string(259, u'v'), true},
                                                                   {u"\u00E9\u00FF", true},
                                                                   {std::u16string(259, u'w'), false}};
    WriteFile(u"\\lines", bytes);
    HANDLE single =
        CreateFileW(u"\\lines", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Two handles give each reader its own file position over the same bytes.
    HANDLE block = CreateFileW(u"\\lines", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(single, INVALID_HANDLE_VALUE);
    ASSERT_NE(block, INVALID_HANDLE_VALUE);
    linefile::LineReader reader(block);
    for (const auto& [text, more] : expected) {
        TextBuffer a = {};
        TextBuffer b = {};
        EXPECT_EQ(ReadTextLine(single, a), more);
        // True means the line ended at a break; the last line, ended by the end of the file, gives
        // false.
        EXPECT_EQ(reader.ReadLine(b), more);
        EXPECT_EQ(std::u16string(a), text);
        EXPECT_EQ(std::u16string(b), text);
    }
    TextBuffer after = {};
    // Past the end, both readers report false.
    EXPECT_FALSE(ReadTextLine(single, after));
    EXPECT_FALSE(reader.ReadLine(after));
    CloseHandle(single);
    CloseHandle(block);
}

TEST_F(SettingsTest, WritesTheLineFileFormByteForByte) {
    text::Copy(settings->playlistName, kTextBufferSize, u"a.pl");
    text::Copy(settings->skinName, kTextBufferSize, u"b.xml");
    ASSERT_TRUE(WriteSettings(*settings));
    // Each field is stored as UTF-16LE without its last byte, the two fields are separated by 0D
    // 0A, and nothing follows the second field.
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\config"),
              Bytes({0x61, 0, 0x2E, 0, 0x70, 0, 0x6C, 0x0D, 0x0A, 0x62, 0, 0x2E, 0, 0x78, 0, 0x6D, 0, 0x6C}));
    // An empty field is written as no bytes.
    settings->skinName[0] = 0;
    ASSERT_TRUE(WriteSettings(*settings));
    // The same bytes as the first expectation, cut off after 0D 0A.
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\config"), Bytes({0x61, 0, 0x2E, 0, 0x70, 0, 0x6C, 0x0D, 0x0A}));
    // The temporary file is gone after each write.
    EXPECT_EQ(Listing(u"\\Player\\playlists"), std::vector<std::string>{"config"});
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsTest, ReadsHandMadeAndWrittenFilesAlike) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string playlistName;
        std::u16string skinName;  // "old.xml": left as it was
    };
    // Both forms read alike: the written form is UTF-16LE without the trailing zero byte, and
    // single-byte text is taken byte for byte. In the BOM case the NUL bytes are dropped as in any
    // line, while the two mark bytes stay as U+00FF and U+00FE. A file with no line break leaves
    // the skin untouched, but one that ends in a break sets it empty. A third line is never read,
    // and long names are cut to 259 units.
    const Case cases[] = {
        {"written",
         Bytes({0x64, 0, 0x2E, 0, 0x70, 0, 0x6C, 0x0D, 0x0A, 0x78, 0, 0x2E, 0, 0x78, 0, 0x6D, 0, 0x6C}),
         u"d.pl", u"x.xml"},
        {"single-byte CR LF", "default.pl\r\nx.xml", u"default.pl", u"x.xml"},
        {"single-byte LF", "default.pl\nx.xml", u"default.pl", u"x.xml"},
        {"UTF-16LE with BOM", "\xFF\xFE" + Utf16Le(u"a.pl\r\nb.xml"), u"\u00FF\u00FEa.pl", u"b.xml"},
        {"empty file", "", u"", u"old.xml"},
        {"one line", "a.pl", u"a.pl", u"old.xml"},
        {"break then nothing", "a.pl\r\n", u"a.pl", u""},
        {"third line ignored", "a.pl\r\nb.xml\r\nc.txt", u"a.pl", u"b.xml"},
        {"long line cut", std::string(300, 'n') + "\r\ns.xml", std::u16string(259, u'n'), u"s.xml"},
    };
    for (const Case& c : cases) {
        WriteFile(u"\\Player\\playlists\\config", c.bytes);
        // Both fields are reset for each case, so a case that leaves the skin alone shows
        // "old.xml".
        text::Copy(settings->playlistName, kTextBufferSize, u"old.pl");
        text::Copy(settings->skinName, kTextBufferSize, u"old.xml");
        ASSERT_TRUE(ReadSettings(*settings)) << c.name;
        EXPECT_EQ(std::u16string(settings->playlistName), c.playlistName) << c.name;
        EXPECT_EQ(std::u16string(settings->skinName), c.skinName) << c.name;
    }
}

TEST_F(SettingsTest, MissingFileChangesNothing) {
    text::Copy(settings->playlistName, kTextBufferSize, u"keep.pl");
    // A missing file returns false, leaves the fields untouched and, unlike a failed playlist
    // save, shows no message box.
    EXPECT_FALSE(ReadSettings(*settings));
    EXPECT_EQ(std::u16string(settings->playlistName), u"keep.pl");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SettingsTest, WithoutRegistrationTheFileIsRelativeToTheRoot) {
    // With no registered library the player folder is empty, so the settings file is looked up as
    // \playlists\config under the device root.
    registry::DeleteKey(HKEY_LOCAL_MACHINE, kPlayerItemKey);
    WriteFile(u"\\playlists\\config", "rel.pl\r\nrel.xml");
    ASSERT_TRUE(ReadSettings(*settings));
    EXPECT_EQ(std::u16string(settings->playlistName), u"rel.pl");
}

TEST_F(SettingsTest, UnwritableFileFailsSilentlyAndKeepsTheOldOne) {
    WriteFile(u"\\Player\\playlists\\config", "old.pl\r\nold.xml");
    // A folder where the temporary file would go makes the write fail after nothing was replaced.
    std::filesystem::create_directories(Host(u"\\Player\\playlists\\config.tmp") / "blocker");
    text::Copy(settings->playlistName, kTextBufferSize, u"new.pl");
    EXPECT_FALSE(WriteSettings(*settings));
    // The old settings survive because the write fails before anything replaces config.
    EXPECT_EQ(ReadFile(u"\\Player\\playlists\\config"), "old.pl\r\nold.xml");
    // No playlists folder at all.
    std::filesystem::remove_all(Host(u"\\Player\\playlists"));
    // With the folder gone the write fails as well, and neither failure shows a box.
    EXPECT_FALSE(WriteSettings(*settings));
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace playlist_test
