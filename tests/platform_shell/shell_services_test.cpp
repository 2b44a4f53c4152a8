// The shell services: file information, icons and image lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDevice.h"
#include "platform/gfx.h"
#include "platform/imagelist.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

// Files looked at in a temporary device root.
class ShellTest : public ::testing::Test {
protected:
    // A failed write is reported as a non-fatal test failure, and the test carries on.
    void WriteFile(std::u16string_view devicePath, const std::string& bytes) const {
        EXPECT_TRUE(device_.WriteAt(devicePath, bytes));
    }

    // The temporary device root lives as long as the fixture, one per test.
    testsupport::TempDevice device_{"shell"};
};

TEST_F(ShellTest, FileInformation) {
    WriteFile(u"\\Music\\song.mp3", "x");
    WriteFile(u"\\Music\\a.b.ogg", "x");
    WriteFile(u"\\Music\\README", "x");
    WriteFile(u"\\Music\\.hidden", "x");
    WriteFile(u"\\Music\\Take.OGA", "x");
    WriteFile(u"\\Music\\Bell.Wav", "x");
    WriteFile(u"\\Music\\Old.wma", "x");
    WriteFile(u"\\Music\\Rip.FLAC", "x");
    WriteFile(u"\\Music\\Talk.opus", "x");
    struct Case {
        const char16_t* path;
        const char16_t* display;
        shell::FileKind kind;
    };
    // The display name drops only the last extension ("a.b.ogg" gives "a.b"). Extensions match in
    // any case (OGA, Wav, FLAC), .oga counts as Ogg and .wma as plain Audio. A name with a leading
    // dot or no extension is kept whole as Other.
    const Case cases[] = {
        {u"\\Music\\song.mp3", u"song", shell::FileKind::Mp3},
        {u"\\Music\\a.b.ogg", u"a.b", shell::FileKind::Ogg},
        {u"\\Music\\Take.OGA", u"Take", shell::FileKind::Ogg},
        {u"\\Music\\Bell.Wav", u"Bell", shell::FileKind::Wav},
        {u"\\Music\\Old.wma", u"Old", shell::FileKind::Audio},
        {u"\\Music\\Rip.FLAC", u"Rip", shell::FileKind::Flac},
        {u"\\Music\\Talk.opus", u"Talk", shell::FileKind::Opus},
        {u"\\Music\\README", u"README", shell::FileKind::Other},
        {u"\\Music\\.hidden", u".hidden", shell::FileKind::Other},
        {u"\\Music", u"Music", shell::FileKind::Folder},
    };
    for (const Case& c : cases) {
        SHFILEINFOW info{};
        const DWORD_PTR result =
            SHGetFileInfo(c.path, 0, &info, sizeof(info), SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_SMALLICON);
        ASSERT_NE(result, 0u) << text::Utf16ToUtf8(c.path);
        // The icon returned for SHGFI_ICON is owned here, so it is destroyed at the end of each
        // iteration.
        icons::UniqueIcon icon(info.hIcon);
        EXPECT_EQ(std::u16string(info.szDisplayName), c.display);
        int w = 0, h = 0;
        ASSERT_TRUE(icons::GetSize(icon.get(), w, h));
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 16);
        // The small icon is the one the system image list holds for its kind.
        SHFILEINFOW sys{};
        // With SHGFI_SYSICONINDEX the return value is the system image list handle, so it is cast
        // back to HIMAGELIST.
        auto list = reinterpret_cast<HIMAGELIST>(
            SHGetFileInfo(c.path, 0, &sys, sizeof(sys), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
        ASSERT_NE(list, nullptr);
        // The index into the system list equals the integer value of the file's kind.
        EXPECT_EQ(sys.iIcon, static_cast<int>(c.kind));
        for (int p = 0; p < 16; ++p) {
            // Only the diagonal is compared: 16 pixels per kind.
            EXPECT_EQ(imagelists::PixelAt(list, sys.iIcon, p, p), icons::PixelAt(icon.get(), p, p));
        }
        // The system list refuses destruction, so it stays valid for the next iteration's call.
        EXPECT_FALSE(ImageList_Destroy(list));  // the system's list is never destroyed
    }
    SHFILEINFOW info{};
    // A missing file fails without SHGFI_USEFILEATTRIBUTES and leaves hIcon null; with that flag,
    // the display name is still derived from the path alone.
    EXPECT_EQ(SHGetFileInfo(u"\\Music\\missing.mp3", 0, &info, sizeof(info), SHGFI_ICON | SHGFI_DISPLAYNAME),
              0u);
    EXPECT_EQ(info.hIcon, nullptr);
    EXPECT_NE(SHGetFileInfo(u"\\Music\\missing.mp3", 0, &info, sizeof(info),
                            SHGFI_DISPLAYNAME | SHGFI_USEFILEATTRIBUTES),
              0u);
    EXPECT_EQ(std::u16string(info.szDisplayName), u"missing");

    // Every kind has an icon of its own: any two differ in many pixels.
    const shell::FileKind kinds[] = {shell::FileKind::Other, shell::FileKind::Folder, shell::FileKind::Audio,
                                     shell::FileKind::Mp3,   shell::FileKind::Ogg,    shell::FileKind::Wav};
    for (auto a : kinds) {
        for (auto b : kinds) {
            // Skipping a >= b visits each unordered pair once: 15 pairs for these 6 kinds. Flac
            // and Opus are not in the list.
            if (a >= b) continue;
            icons::UniqueIcon first(shell::CreateKindIcon(a, 16));
            icons::UniqueIcon second(shell::CreateKindIcon(b, 16));
            int differences = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    differences += icons::PixelAt(first.get(), x, y) != icons::PixelAt(second.get(), x, y);
            // More than 20 of the 256 pixels must differ for each pair.
            EXPECT_GT(differences, 20) << static_cast<int>(a) << " vs " << static_cast<int>(b);
        }
    }
}

TEST(ImageLists, HoldMaskedIconsInOrder) {
    // The pixels are ARGB: 0xFF00FF00 is opaque green, and pixel 0 has zero alpha.
    std::vector<std::uint32_t> pixels(16 * 16, 0xFF00FF00u);
    pixels[0] = 0x00000000u;  // one transparent corner
    icons::UniqueIcon green(icons::CreateFromArgb(16, 16, pixels.data()));
    std::vector<std::uint32_t> big(32 * 32, 0xFF0000FFu);
    icons::UniqueIcon blue(icons::CreateFromArgb(32, 32, big.data()));

    icons::UniqueImageList masked(ImageList_Create(16, 16, ILC_MASK, 3, 0));
    ASSERT_NE(masked, nullptr);
    EXPECT_EQ(ImageList_AddIcon(masked.get(), green.get()), 0);
    // The 32 x 32 icon is scaled into a 16 x 16 slot, so the far corner (15,15) is still blue.
    EXPECT_EQ(ImageList_AddIcon(masked.get(), blue.get()), 1);  // scaled to 16 x 16
    // A null icon is refused with -1 and the count stays at 2.
    EXPECT_EQ(ImageList_AddIcon(masked.get(), nullptr), -1);
    EXPECT_EQ(ImageList_GetImageCount(masked.get()), 2);
    // Shifting right by 24 takes the alpha byte: the transparent corner stays transparent in a
    // masked list.
    EXPECT_EQ(imagelists::PixelAt(masked.get(), 0, 0, 0) >> 24, 0u);
    EXPECT_EQ(imagelists::PixelAt(masked.get(), 0, 5, 5), 0xFF00FF00u);
    EXPECT_EQ(imagelists::PixelAt(masked.get(), 1, 15, 15), 0xFF0000FFu);
    EXPECT_EQ(ImageList_ReplaceIcon(masked.get(), 0, blue.get()), 0);
    EXPECT_EQ(imagelists::PixelAt(masked.get(), 0, 5, 5), 0xFF0000FFu);
    // Index 7 is past the two images, so replacement fails with -1.
    EXPECT_EQ(ImageList_ReplaceIcon(masked.get(), 7, blue.get()), -1);
    // Growing the count to 4 adds slots that read as fully transparent.
    ASSERT_TRUE(ImageList_SetImageCount(masked.get(), 4));
    EXPECT_EQ(imagelists::PixelAt(masked.get(), 3, 5, 5) >> 24, 0u);
    int cx = 0, cy = 0;
    ASSERT_TRUE(ImageList_GetIconSize(masked.get(), &cx, &cy));
    EXPECT_EQ(cx, 16);
    // GetIcon returns a new icon, owned by back.
    icons::UniqueIcon back(ImageList_GetIcon(masked.get(), 1, 0));
    EXPECT_EQ(icons::PixelAt(back.get(), 2, 2), 0xFF0000FFu);

    // Without a mask, transparent parts turn black.
    icons::UniqueImageList opaque(ImageList_Create(16, 16, ILC_COLOR, 1, 0));
    ASSERT_EQ(ImageList_AddIcon(opaque.get(), green.get()), 0);
    // In the unmasked list the transparent corner becomes opaque black, 0xFF000000.
    EXPECT_EQ(imagelists::PixelAt(opaque.get(), 0, 0, 0), 0xFF000000u);

    // A destroyed list is refused, never read.
    HIMAGELIST stale = masked.get();
    // reset destroys the list; every later call with the stale handle must refuse it.
    masked.reset();
    EXPECT_EQ(ImageList_GetImageCount(stale), 0);
    EXPECT_EQ(ImageList_AddIcon(stale, green.get()), -1);
    EXPECT_FALSE(ImageList_Destroy(stale));
    // A zero width is refused.
    EXPECT_EQ(ImageList_Create(0, 16, ILC_MASK, 1, 0), nullptr);
    HICON gone = CopyIcon(green.get());
    EXPECT_TRUE(DestroyIcon(gone));
    // The second DestroyIcon on the same handle returns false.
    EXPECT_FALSE(DestroyIcon(gone));
}

TEST(ImageLists, CutBitmapStrips) {
    // Two 16 x 16 images side by side: red, then green with a magenta key in its corner.
    std::vector<std::uint32_t> bits(32 * 16, 0x00FF0000u);
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) bits[static_cast<std::size_t>(y * 32 + x)] = 0x0000FF00u;
    // bits[16] is row 0, column 16: the top-left pixel of the second image.
    bits[16] = 0x00FF00FFu;
    gfx::UniqueBitmap strip(CreateBitmap(32, 16, 1, 32, bits.data()));
    ASSERT_TRUE(strip);
    std::vector<std::uint32_t> maskBits(32 * 16, 0);
    // Only pixel (0,0) of the first image is masked.
    maskBits[0] = 0x00FFFFFFu;  // white: transparent
    gfx::UniqueBitmap mask(CreateBitmap(32, 16, 1, 32, maskBits.data()));

    icons::UniqueImageList list(ImageList_Create(16, 16, ILC_MASK, 2, 0));
    // A 32-wide strip in a 16-wide list is cut into 2 images, and Add returns the index of the
    // first.
    EXPECT_EQ(ImageList_Add(list.get(), strip.get(), mask.get()), 0);
    EXPECT_EQ(ImageList_GetImageCount(list.get()), 2);
    EXPECT_EQ(imagelists::PixelAt(list.get(), 0, 0, 0) >> 24, 0u);
    EXPECT_EQ(imagelists::PixelAt(list.get(), 0, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(imagelists::PixelAt(list.get(), 1, 5, 5), 0xFF00FF00u);
    // AddMasked appends images 2 and 3. The magenta key makes image 3's corner transparent, while
    // image 2's corner stays opaque red because no mask bitmap is used here.
    EXPECT_EQ(ImageList_AddMasked(list.get(), strip.get(), RGB(255, 0, 255)), 2);
    EXPECT_EQ(imagelists::PixelAt(list.get(), 3, 0, 0) >> 24, 0u);
    EXPECT_EQ(imagelists::PixelAt(list.get(), 2, 0, 0), 0xFFFF0000u);
    // A null bitmap is refused with -1.
    EXPECT_EQ(ImageList_Add(list.get(), nullptr, nullptr), -1);
}

}  // namespace
