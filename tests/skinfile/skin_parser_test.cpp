// The skin file's parse on its own, below the loader: a parse writes the whole description (a
// record that held another skin keeps nothing of it), a failed parse writes none of it, and
// files above the size limit are refused unread.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "TempDevice.h"
#include "platform/text.h"
#include "skinfile/SkinParser.h"
#include "skinfile/SkinText.h"

namespace {

bool Same(const SkinDescription& a, const SkinDescription& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A skin file of exactly `size` bytes: a header naming the title, padded inside a comment.
std::string PaddedSkin(std::size_t size) {
    const std::string head = "<Skin><Header id=\"100\"><name>T</name></Header><!--";
    const std::string tail = "--></Skin>";
    return head + std::string(size - head.size() - tail.size(), ' ') + tail;
}

TEST(SkinParser, AParseWritesTheWholeDescriptionAndAFailureNone) {
    testsupport::TempDevice device("skinfile");
    const std::string full = FileText(TOVREL_TEST_DATA "/skin/seed-midnight.xml");
    ASSERT_FALSE(full.empty());
    const auto skin = std::make_unique<SkinDescription>();
    CdomImplementation dom;
    ASSERT_EQ(ParseSkinFile(dom, device.Write("full.xml", {full.begin(), full.end()}), *skin),
              CdomImplementation::Result::Ok);
    ASSERT_NE(skin->elements[VolumeKnob].placement.right, 0);
    const auto parsed = std::make_unique<SkinDescription>(*skin);

    const std::string over = PaddedSkin(CdomImplementation::kMaxFileBytes + 1);
    struct Failure {
        const char* name;
        std::u16string path;
        int status;
    };
    const Failure failures[] = {
        {"malformed", device.Write("bad.xml", {'<', 'S', '>', '<', 'a', '>'}),
         CdomImplementation::kStatusParseError},
        {"missing", u"\\none.xml", CdomImplementation::kStatusFileError},
        {"above the limit", device.Write("big.xml", {over.begin(), over.end()}),
         CdomImplementation::kStatusFileError},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(ParseSkinFile(dom, f.path, *skin), CdomImplementation::Result::ParseError);
        EXPECT_EQ(dom.getStatusCode(), f.status);
        EXPECT_FALSE(dom.rbGetMsgErrUNICODE().empty());
        EXPECT_TRUE(Same(*skin, *parsed));
    }

    // A skin of the largest size read that says only its title: everything else reads as
    // empty, even where the record held the other skin's longer texts.
    const std::string sparse = PaddedSkin(CdomImplementation::kMaxFileBytes);
    ASSERT_EQ(ParseSkinFile(dom, device.Write("sparse.xml", {sparse.begin(), sparse.end()}), *skin),
              CdomImplementation::Result::Ok);
    const auto expected = std::make_unique<SkinDescription>();
    expected->skinTitle[0] = u'T';
    EXPECT_TRUE(Same(*skin, *expected)) << text::Utf16ToUtf8(skin->bitmapFile);
}

}  // namespace

namespace {

// Lines and columns come from a table of block starts, not a count from the start for every
// node: every offset, across block boundaries and inside lines of many-byte characters, must
// give what that count gives.
TEST(SkinParser, LocationsAgreeWithACountFromTheStart) {
    std::u16string text = u"<Skin>";
    for (int i = 0; i < 400; ++i) {
        text += i % 7 == 0 ? u"\n" : u"";
        text += i % 3 == 0 ? u"<a>Übermäßig — 音楽</a>" : u"<b/>";
    }
    text += u"</Skin>";
    CdomImplementation dom;
    ASSERT_EQ(dom.createDocumentFromText(text), CdomImplementation::Result::Ok);
    const std::string utf8 = text::Utf16ToUtf8(text);
    CdomImplementation::Location counted{1, 1};
    for (std::size_t offset = 0; offset <= utf8.size() + 2; ++offset) {
        const CdomImplementation::Location at = dom.locateOffset(static_cast<long long>(offset));
        ASSERT_EQ(at.line, counted.line) << offset;
        ASSERT_EQ(at.column, counted.column) << offset;
        if (offset < utf8.size()) {
            const unsigned char c = static_cast<unsigned char>(utf8[offset]);
            if (c == '\n') {
                ++counted.line;
                counted.column = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++counted.column;
            }
        }
    }
    EXPECT_EQ(dom.locateOffset(-1).line, 0);
}

}  // namespace
