// The Vorbis setup header check on crafted headers, and the Ogg decoder's refusal of a stream that
// Tremor opens but cannot decode.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineMedia.h"
#include "decoders/OggDecoder.h"
#include "decoders/VorbisSetupCheck.h"

namespace {

// Packs fields from the least significant bit up, as Vorbis does.
class BitWriter {
public:
    BitWriter& Put(std::uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i, ++used_) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << (used_ % 8));
        }
        return *this;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    unsigned used_ = 0;
};

struct Book {
    std::uint32_t dim = 1;
    std::vector<unsigned> lengths = {1, 1};  // 0: an unused entry (sparse books only)
    bool sparse = false;
    bool ordered = false;  // lengths must then run up from the first, one after another
    std::uint32_t lookup = 0;
};

struct SetupSpec {
    std::vector<Book> books = {Book{}};
    std::uint32_t floorType = 1;
    std::uint32_t residueType = 2;
    std::uint32_t classbook = 0;
    std::uint32_t stageBook = 0;
};

void PutBook(BitWriter& w, const Book& b) {
    w.Put(0x564342, 24).Put(b.dim, 16).Put(static_cast<std::uint32_t>(b.lengths.size()), 24);
    w.Put(b.ordered ? 1 : 0, 1);
    if (b.ordered) {
        w.Put(b.lengths.front() - 1, 5);
        std::size_t i = 0;
        for (unsigned length = b.lengths.front(); i < b.lengths.size(); ++length) {
            std::uint32_t run = 0;
            while (i + run < b.lengths.size() && b.lengths[i + run] == length) ++run;
            w.Put(run, static_cast<unsigned>(std::bit_width(b.lengths.size() - i)));
            i += run;
        }
    } else {
        w.Put(b.sparse ? 1 : 0, 1);
        for (unsigned length : b.lengths) {
            if (b.sparse) w.Put(length > 0 ? 1 : 0, 1);
            if (length > 0) w.Put(length - 1, 5);
        }
    }
    w.Put(b.lookup, 4);
    if (b.lookup == 1 || b.lookup == 2) {
        w.Put(0x12345678, 32).Put(0x9ABCDEF0, 32).Put(3 - 1, 4).Put(0, 1);
        // Three bits a value: type 1 has floor(entries^(1/dim)) values, type 2 entries * dim.
        std::uint32_t values = static_cast<std::uint32_t>(b.lengths.size()) * b.dim;
        if (b.lookup == 1) {
            values = 0;
            while (b.dim > 0 && std::pow(values + 1.0, b.dim) <= static_cast<double>(b.lengths.size()))
                ++values;
        }
        for (std::uint32_t v = 0; v < values; ++v) w.Put(v & 7, 3);
    }
}

// A setup header that stops after its residues, where the check stops reading.
std::vector<std::uint8_t> MakeSetup(const SetupSpec& s) {
    BitWriter w;
    w.Put(5, 8);
    for (char c : std::string("vorbis")) w.Put(static_cast<std::uint8_t>(c), 8);
    w.Put(static_cast<std::uint32_t>(s.books.size() - 1), 8);
    for (const Book& b : s.books) PutBook(w, b);
    w.Put(0, 6).Put(0, 16);  // one time domain transform, type 0
    w.Put(0, 6).Put(s.floorType, 16);
    if (s.floorType == 0) {
        w.Put(16, 8).Put(44100, 16).Put(256, 16).Put(6, 6).Put(20, 8).Put(1, 4).Put(0, 8).Put(0, 8);
    } else {
        // Two partitions of class 0 (two values, subclass books 0 and none), 7 range bits.
        w.Put(2, 5).Put(0, 4).Put(0, 4);
        w.Put(2 - 1, 3).Put(1, 2).Put(0, 8).Put(1, 8).Put(0, 8);
        w.Put(1, 2).Put(7, 4);
        for (std::uint32_t x : {10u, 20u, 30u, 40u}) w.Put(x, 7);
    }
    w.Put(0, 6).Put(s.residueType, 16).Put(0, 24).Put(256, 24).Put(32 - 1, 24);
    w.Put(2 - 1, 6).Put(s.classbook, 8);
    w.Put(1, 3).Put(0, 1);            // classification 0: one stage book
    w.Put(0, 3).Put(1, 1).Put(1, 5);  // classification 1: one stage book, in the high bits
    w.Put(s.stageBook, 8).Put(0, 8);  // those two books
    return w.Bytes();
}

TEST(VorbisSetupCheck, FindsWhatTremorCannotDecodeWith) {
    Book flat;
    flat.dim = 0;
    Book overfull;
    overfull.lengths = {1, 1, 1};
    Book underfull;
    underfull.lengths = {1, 2};
    Book lone;  // one used entry: a zero-bit code, not underfull
    lone.sparse = true;
    lone.lengths = {0, 3, 0};
    Book ordered;
    ordered.ordered = true;
    ordered.lengths = {2, 2, 2, 3, 3};
    Book orderedOverfull = ordered;
    orderedOverfull.lengths = {2, 2, 2, 2, 3};
    Book grid;  // lookup type 1: 128 entries of 7 bits, 5 values a dimension (5^3 <= 128 < 6^3)
    grid.dim = 3;
    grid.lookup = 1;
    grid.lengths.assign(128, 7);
    Book listed = grid;  // lookup type 2: a value for each dimension of each entry
    listed.lookup = 2;
    Book deep;  // lengths of 32 bits, the longest there are
    deep.sparse = true;
    deep.lengths = {1, 2, 3, 0, 32, 32};
    for (unsigned n = 4; n < 32; ++n) deep.lengths.push_back(n);
    // Sparse books whose unused runs are longer than one 32-bit look at the packet.
    const auto gaps = [](std::initializer_list<std::pair<unsigned, unsigned>> runs) {
        Book b;
        b.sparse = true;
        b.lengths.clear();
        for (const auto& [unused, length] : runs) {
            b.lengths.insert(b.lengths.end(), unused, 0);
            b.lengths.push_back(length);
        }
        b.lengths.insert(b.lengths.end(), 37, 0);
        return b;
    };
    const Book gapped = gaps({{40, 1}, {70, 2}, {5, 2}});
    const Book gappedOverfull = gaps({{40, 1}, {33, 1}, {3, 2}});

    struct Case {
        const char* name;
        SetupSpec setup;
        VorbisSetupFault fault;
    };
    const Case cases[] = {
        {"sound", SetupSpec{}, VorbisSetupFault::None},
        {"floor 0, residue 0", SetupSpec{.floorType = 0, .residueType = 0}, VorbisSetupFault::None},
        {"lone used entry", SetupSpec{.books = {Book{}, lone}}, VorbisSetupFault::None},
        {"ordered lengths", SetupSpec{.books = {ordered}}, VorbisSetupFault::None},
        {"lookup type 1", SetupSpec{.books = {grid, Book{}}, .classbook = 1}, VorbisSetupFault::None},
        {"lookup type 2", SetupSpec{.books = {listed, Book{}}, .classbook = 1}, VorbisSetupFault::None},
        {"32-bit codes", SetupSpec{.books = {deep}}, VorbisSetupFault::None},
        {"long unused runs", SetupSpec{.books = {Book{}, gapped}}, VorbisSetupFault::None},
        {"long unused runs, overfull", SetupSpec{.books = {Book{}, gappedOverfull}},
         VorbisSetupFault::IncompleteTree},
        {"classbook of dimension 0", SetupSpec{.books = {flat}}, VorbisSetupFault::FlatClassbook},
        {"classbook out of range", SetupSpec{.classbook = 1}, VorbisSetupFault::MissingClassbook},
        {"overfull tree", SetupSpec{.books = {Book{}, overfull}}, VorbisSetupFault::IncompleteTree},
        {"underfull tree", SetupSpec{.books = {Book{}, underfull}}, VorbisSetupFault::IncompleteTree},
        {"ordered overfull tree", SetupSpec{.books = {orderedOverfull}}, VorbisSetupFault::IncompleteTree},
        {"lookup type 1 of dimension 0", SetupSpec{.books = {Book{}, Book{.dim = 0, .lookup = 1}}},
         VorbisSetupFault::FlatVectorBook},
        {"type 0 residue, stage book of dimension 0",
         SetupSpec{.books = {Book{}, Book{.dim = 0, .lookup = 2}}, .residueType = 0, .stageBook = 1},
         VorbisSetupFault::FlatVectorBook},
        {"type 2 residue, stage book of dimension 0",
         SetupSpec{.books = {Book{}, Book{.dim = 0, .lookup = 2}}, .residueType = 2, .stageBook = 1},
         VorbisSetupFault::None},
        {"floor type 2", SetupSpec{.floorType = 2}, VorbisSetupFault::Malformed},
        {"residue type 3", SetupSpec{.residueType = 3}, VorbisSetupFault::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> packet = MakeSetup(c.setup);
        EXPECT_EQ(CheckVorbisSetup(packet.data(), packet.size()), c.fault);
    }
}

TEST(VorbisSetupCheck, RefusesTruncatedAndForeignPackets) {
    const std::vector<std::uint8_t> packet =
        MakeSetup(SetupSpec{.books = {Book{}, Book{.dim = 2, .lookup = 1}}});
    ASSERT_EQ(CheckVorbisSetup(packet.data(), packet.size()), VorbisSetupFault::None);
    for (std::size_t cut = 7; cut < packet.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(CheckVorbisSetup(packet.data(), cut), VorbisSetupFault::Truncated);
    }
    EXPECT_EQ(CheckVorbisSetup(packet.data(), 6), VorbisSetupFault::NotSetupHeader);
    EXPECT_EQ(CheckVorbisSetup(nullptr, 0), VorbisSetupFault::NotSetupHeader);
    std::vector<std::uint8_t> comments = packet;
    comments[0] = 3;
    EXPECT_EQ(CheckVorbisSetup(comments.data(), comments.size()), VorbisSetupFault::NotSetupHeader);
    std::vector<std::uint8_t> badSync = packet;
    badSync[8] ^= 0x40;  // inside the first codebook's sync pattern
    EXPECT_EQ(CheckVorbisSetup(badSync.data(), badSync.size()), VorbisSetupFault::Malformed);
}

// A file whose first codebook overfills its tree: Tremor opens it, and its first reads used to
// divide by zero inside Tremor. It is refused at open; sound files still open.
TEST(VorbisSetupCheck, TheDecoderRefusesAStreamTremorCannotDecode) {
    EngineMedia& m = Media();
    const auto file = std::filesystem::path(TOVREL_TEST_DATA) / "regressions" / "ogg-res2-divide-by-zero.ogg";
    EXPECT_FALSE(OggDecoder::Open(m.device.Write("res2.ogg", ReadFile(file))));
    ASSERT_TRUE(m.encoded);
    EXPECT_TRUE(OggDecoder::Open(TempDevice::Device("short.ogg")));
}

}  // namespace
