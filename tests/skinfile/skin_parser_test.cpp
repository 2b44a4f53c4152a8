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
