#include "decoders/VorbisSetupCheck.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Vorbis packs its fields from the least significant bit of each byte up: a field is the low
// bits of the little-endian word at its first byte, shifted by its first bit.
class PacketBits {
public:
    PacketBits(const std::uint8_t* data, std::size_t size)
        : data_(data), size_(size), bits_(std::uint64_t{size} * 8) {}

    // Up to 32 bits; 0 once the packet has run out (Failed tells).
    std::uint32_t Read(unsigned count) {
        if (count > bits_ - at_) {
            at_ = bits_;
            failed_ = true;
            return 0;
        }
        const std::uint32_t value = Peek(count);
        at_ += count;
        return value;
    }

    // The next 32 bits without taking them; Remaining() must be at least 32.
    std::uint32_t Peek32() const { return Peek(32); }
    // The next 57 bits, the bits above them clear; Remaining() must be at least 64.
    std::uint64_t Peek57() const {
        std::uint64_t word = 0;
        std::memcpy(&word, data_ + static_cast<std::size_t>(at_ >> 3), 8);
        if constexpr (std::endian::native == std::endian::big) word = ByteSwap(word);
        return (word >> (at_ & 7)) & ((std::uint64_t{1} << 57) - 1);
    }
    // Takes count bits that Peek32 or Peek57 showed.
    void Consume(unsigned count) { at_ += count; }

    // A sparse book's entry: a used flag and, when set, 5 bits of length - 1, read as one field
    // of 6 bits where the packet holds them. 0 for an unused entry (and at the packet's end).
    unsigned ReadSparseLength() {
        if (bits_ - at_ >= 6) {
            const std::uint32_t v = Peek(6);
            if ((v & 1) == 0) {
                at_ += 1;
                return 0;
            }
            at_ += 6;
            return (v >> 1) + 1;
        }
        if (Read(1) == 0) return 0;
        return Read(5) + 1;
    }

    void Skip(std::uint64_t count) {
        if (count > bits_ - at_) {
            at_ = bits_;
            failed_ = true;
            return;
        }
        at_ += count;
    }

    bool Failed() const { return failed_; }
    std::uint64_t Remaining() const { return bits_ - at_; }

private:
    // The next count bits (at most 32, all within the packet) without taking them.
    std::uint32_t Peek(unsigned count) const {
        const std::size_t first = static_cast<std::size_t>(at_ >> 3);
        std::uint64_t word = 0;
        if (first + 8 <= size_) {
            std::memcpy(&word, data_ + first, 8);
            if constexpr (std::endian::native == std::endian::big) word = ByteSwap(word);
        } else {
            for (std::size_t i = first; i < size_; ++i) word |= std::uint64_t{data_[i]} << (8 * (i - first));
        }
        return static_cast<std::uint32_t>((word >> (at_ & 7)) & ((std::uint64_t{1} << count) - 1));
    }

    static std::uint64_t ByteSwap(std::uint64_t v) {
        std::uint64_t r = 0;
        for (int i = 0; i < 8; ++i, v >>= 8) r = (r << 8) | (v & 0xFF);
        return r;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::uint64_t bits_;
    std::uint64_t at_ = 0;
    bool failed_ = false;
};

unsigned BitsFor(std::uint32_t v) { return static_cast<unsigned>(std::bit_width(v)); }

// Hands out codewords to the used entries in entry order as Tremor does when it builds a
// codebook's decoding table, and fails where Tremor fails: next_[n] is the next free codeword of
// length n. An entry finds none left when the lengths overfill the tree; any left at the end
// means they underfill it, which only a book of one used entry (a zero-bit code) may.
class TreeFill {
public:
    bool Add(unsigned length) {
        std::uint32_t entry = next_[length];
        if (length < 32 && (entry >> length) != 0) return false;
        // Take the codeword: step this length on, and the shorter ones whose next word was its
        // parent, up to the first that moves to another branch.
        for (unsigned j = length; j > 0; --j) {
            if (next_[j] & 1) {
                next_[j] = j == 1 ? next_[1] + 1 : next_[j - 1] << 1;
                break;
            }
            ++next_[j];
        }
        // Longer lengths that hung below the taken codeword now hang below its successor.
        for (unsigned j = length + 1; j <= 32; ++j) {
            if ((next_[j] >> 1) != entry) break;
            entry = next_[j];
            next_[j] = next_[j - 1] << 1;
        }
        return true;
    }

    bool Whole(std::uint32_t used) const {
        if (used == 1) return true;
        for (unsigned n = 1; n <= 32; ++n) {
            if (next_[n] & (0xFFFFFFFFu >> (32 - n))) return false;
        }
        return true;
    }

private:
    std::array<std::uint32_t, 33> next_{};
};

// The same verdict from the code lengths' Kraft sum, far cheaper: the codeword hand-out above
// finds a free codeword for every entry exactly while the sum of 2^-length stays at most 1, and
// leaves none over exactly when it is 1 (checked against it for every list of up to 8 lengths
// of 1 to 5 bits and at random). It does not hold for 32-bit lengths, whose codewords the
// hand-out lets wrap around unchecked: a book with one is read again with TreeFill.
class KraftFill {
public:
    // The sum only grows, so whether it ever passed 1 shows at the end.
    bool Add(unsigned length) {
        sum_ += std::uint64_t{1} << (32 - length);
        lengths_ |= length;  // 32 is the only length with bit 5 set
        return true;
    }
    // Six lengths - 1 in 5-bit fields (a dense book's 30 bits), two fields a table step.
    void AddSix(std::uint32_t six) {
        sum_ += kPairs[six & 1023] + kPairs[(six >> 10) & 1023] + kPairs[(six >> 20) & 1023];
        // A field of 31 (a 32-bit length) has all five bits set.
        if ((six & (six >> 1) & (six >> 2) & (six >> 3) & (six >> 4) & 0x02108421u) != 0) lengths_ |= 32;
    }
    bool Whole(std::uint32_t used) const { return used == 1 || sum_ == kWhole; }
    bool NeedsTree() const { return (lengths_ & 32) != 0; }

private:
    static constexpr std::array<std::uint64_t, 1024> kPairs = [] {
        std::array<std::uint64_t, 1024> pairs{};
        for (std::uint32_t v = 0; v < 1024; ++v)
            pairs[v] = (std::uint64_t{1} << (31 - (v & 31))) + (std::uint64_t{1} << (31 - (v >> 5)));
        return pairs;
    }();
    static constexpr std::uint64_t kWhole = std::uint64_t{1} << 32;
    std::uint64_t sum_ = 0;
    unsigned lengths_ = 0;
};

// The code lengths of a book of `entries` entries, each used one handed to tree; used counts
// them. The fault when the lengths overfill the tree or break the format.
template <typename Tree>
VorbisSetupFault ReadLengths(PacketBits& bits, std::uint32_t entries, Tree& tree, std::uint32_t& used) {
    used = 0;
    if (bits.Read(1) == 0) {
        const bool sparse = bits.Read(1) != 0;
        std::uint32_t i = 0;
        if (!sparse) {
            // Six 5-bit lengths from one read while six entries remain and the packet holds them.
            for (; entries - i >= 6 && bits.Remaining() >= 30; i += 6) {
                std::uint32_t six = bits.Read(30);
                if constexpr (std::is_same_v<Tree, KraftFill>) {
                    tree.AddSix(six);
                } else {
                    for (int k = 0; k < 6; ++k, six >>= 5) {
                        if (!tree.Add((six & 31) + 1)) return VorbisSetupFault::IncompleteTree;
                    }
                }
                used += 6;
            }
        } else {
            // Entry after entry from one 57-bit look, each a run of unused entries (flag bits
            // clear) and the used one after it with its 5-bit length, while they fit in the look.
            while (i < entries && bits.Remaining() >= 64) {
                std::uint64_t look = bits.Peek57();
                unsigned left = 57;
                unsigned taken = 0;
                for (;;) {
                    const unsigned unused =
                        std::min<unsigned>(static_cast<unsigned>(std::countr_zero(look)), left);
                    if (unused >= entries - i) {
                        taken += entries - i;
                        i = entries;
                        break;
                    }
                    if (unused + 6 > left) {
                        taken += unused;
                        i += unused;
                        break;
                    }
                    taken += unused + 6;
                    i += unused + 1;
                    ++used;
                    if (!tree.Add(static_cast<unsigned>((look >> (unused + 1)) & 31) + 1)) {
                        return VorbisSetupFault::IncompleteTree;
                    }
                    look >>= unused + 6;
                    left -= unused + 6;
                }
                bits.Consume(taken);
            }
            // The same from 32-bit looks near the packet's end: the run of unused entries before
            // the next used one, and that one's flag and 5-bit length when they fit in the look.
            while (i < entries && bits.Remaining() >= 32) {
                const std::uint32_t look = bits.Peek32();
                const auto unused = static_cast<std::uint32_t>(std::countr_zero(look));
                if (unused >= entries - i) {
                    bits.Consume(entries - i);
                    i = entries;
                } else if (unused + 6 <= 32) {
                    bits.Consume(unused + 6);
                    i += unused + 1;
                    ++used;
                    if (!tree.Add(((look >> (unused + 1)) & 31) + 1)) return VorbisSetupFault::IncompleteTree;
                } else {
                    bits.Consume(unused);
                    i += unused;
                }
            }
        }
        for (; i < entries && !bits.Failed(); ++i) {
            const unsigned length = sparse ? bits.ReadSparseLength() : bits.Read(5) + 1;
            if (bits.Failed()) break;
            if (length == 0) continue;
            ++used;
            if (!tree.Add(length)) return VorbisSetupFault::IncompleteTree;
        }
    } else {
        unsigned length = bits.Read(5) + 1;
        for (std::uint32_t i = 0; i < entries && !bits.Failed(); ++length) {
            const std::uint32_t count = bits.Read(BitsFor(entries - i));
            if (bits.Failed()) break;
            if (length > 32 || count > entries - i) return VorbisSetupFault::Malformed;
            for (std::uint32_t k = 0; k < count; ++k) {
                if (!tree.Add(length)) return VorbisSetupFault::IncompleteTree;
            }
            i += count;
            used += count;
        }
    }
    if (bits.Failed()) return VorbisSetupFault::Truncated;
    if (used > 0 && !tree.Whole(used)) return VorbisSetupFault::IncompleteTree;
    return VorbisSetupFault::None;
}

// True when base^dim <= limit, without overflow.
bool PowerAtMost(std::uint64_t base, std::uint32_t dim, std::uint64_t limit) {
    std::uint64_t acc = 1;
    for (std::uint32_t i = 0; i < dim; ++i) {
        acc *= base;
        if (acc > limit) return false;
        if (base <= 1) return true;
    }
    return true;
}

// The value count of a lookup type 1 book: the largest v with v^dim <= entries (0 for dim 0).
std::uint64_t Lookup1Values(std::uint32_t entries, std::uint32_t dim) {
    if (dim == 0) return 0;
    auto v = static_cast<std::uint64_t>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dim)));
    while (v > 0 && !PowerAtMost(v, dim, entries)) --v;
    while (PowerAtMost(v + 1, dim, entries)) ++v;
    return v;
}

VorbisSetupFault ReadCodebook(PacketBits& bits, std::uint16_t& dim) {
    if (bits.Read(24) != 0x564342)
        return bits.Failed() ? VorbisSetupFault::Truncated : VorbisSetupFault::Malformed;
    dim = static_cast<std::uint16_t>(bits.Read(16));
    const std::uint32_t entries = bits.Read(24);
    std::uint32_t used = 0;
    const PacketBits lengthsAt = bits;
    KraftFill kraft;
    VorbisSetupFault fault = ReadLengths(bits, entries, kraft, used);
    if (kraft.NeedsTree()) {
        bits = lengthsAt;
        TreeFill tree;
        fault = ReadLengths(bits, entries, tree, used);
    }
    if (fault != VorbisSetupFault::None) return fault;

    const std::uint32_t lookup = bits.Read(4);
    if (lookup == 1 && dim == 0 && used > 0) return VorbisSetupFault::FlatVectorBook;
    if (lookup == 1 || lookup == 2) {
        bits.Skip(32 + 32);  // minimum and delta value
        const std::uint32_t valueBits = bits.Read(4) + 1;
        bits.Skip(1);  // sequence flag
        const std::uint64_t values = lookup == 1 ? Lookup1Values(entries, dim) : std::uint64_t{entries} * dim;
        bits.Skip(values * valueBits);
    } else if (lookup != 0) {
        return VorbisSetupFault::Malformed;
    }
    return bits.Failed() ? VorbisSetupFault::Truncated : VorbisSetupFault::None;
}

VorbisSetupFault SkipFloor(PacketBits& bits) {
    const std::uint32_t type = bits.Read(16);
    if (type == 0) {
        bits.Skip(8 + 16 + 16 + 6 + 8);  // order, rate, bark map size, amplitude bits and offset
        bits.Skip(8 * (bits.Read(4) + 1));
    } else if (type == 1) {
        const std::uint32_t partitions = bits.Read(5);
        std::array<std::uint8_t, 32> partitionClass{};
        int maxClass = -1;
        for (std::uint32_t j = 0; j < partitions; ++j) {
            partitionClass[j] = static_cast<std::uint8_t>(bits.Read(4));
            maxClass = std::max<int>(maxClass, partitionClass[j]);
        }
        std::array<std::uint32_t, 16> classDim{};
        for (int j = 0; j <= maxClass; ++j) {
            classDim[static_cast<std::size_t>(j)] = bits.Read(3) + 1;
            const std::uint32_t subclasses = bits.Read(2);
            if (subclasses != 0) bits.Skip(8);  // master book
            bits.Skip(8u << subclasses);        // subclass books
        }
        bits.Skip(2);  // multiplier
        const std::uint32_t rangeBits = bits.Read(4);
        for (std::uint32_t j = 0; j < partitions; ++j)
            bits.Skip(std::uint64_t{rangeBits} * classDim[partitionClass[j]]);
    } else if (!bits.Failed()) {
        return VorbisSetupFault::Malformed;
    }
    return bits.Failed() ? VorbisSetupFault::Truncated : VorbisSetupFault::None;
}

VorbisSetupFault ReadResidue(PacketBits& bits, const std::array<std::uint16_t, 256>& dims,
                             std::uint32_t books) {
    const std::uint32_t type = bits.Read(16);
    if (type > 2) return bits.Failed() ? VorbisSetupFault::Truncated : VorbisSetupFault::Malformed;
    bits.Skip(24 + 24 + 24);  // begin, end, partition size
    const std::uint32_t classifications = bits.Read(6) + 1;
    const std::uint32_t classbook = bits.Read(8);
    std::uint64_t stageBooks = 0;
    for (std::uint32_t j = 0; j < classifications; ++j) {
        std::uint32_t cascade = bits.Read(3);
        if (bits.Read(1) != 0) cascade |= bits.Read(5) << 3;
        stageBooks += static_cast<unsigned>(std::popcount(cascade));
    }
    bool flatStage = false;
    for (std::uint64_t j = 0; j < stageBooks && !bits.Failed(); ++j) {
        const std::uint32_t book = bits.Read(8);
        if (book < books && dims[book] == 0) flatStage = true;
    }
    if (bits.Failed()) return VorbisSetupFault::Truncated;
    if (classbook >= books) return VorbisSetupFault::MissingClassbook;
    if (dims[classbook] < 1) return VorbisSetupFault::FlatClassbook;
    // Type 0 decodes a partition in steps of its length over the book's dimension.
    if (type == 0 && flatStage) return VorbisSetupFault::FlatVectorBook;
    return VorbisSetupFault::None;
}

}  // namespace

VorbisSetupFault CheckVorbisSetup(const std::uint8_t* packet, std::size_t size) {
    if (size < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) {
        return VorbisSetupFault::NotSetupHeader;
    }
    PacketBits bits(packet + 7, size - 7);

    const std::uint32_t books = bits.Read(8) + 1;
    std::array<std::uint16_t, 256> dims{};
    for (std::uint32_t i = 0; i < books; ++i) {
        const VorbisSetupFault fault = ReadCodebook(bits, dims[i]);
        if (fault != VorbisSetupFault::None) return fault;
    }

    const std::uint32_t transforms = bits.Read(6) + 1;
    for (std::uint32_t i = 0; i < transforms; ++i) {
        if (bits.Read(16) != 0)
            return bits.Failed() ? VorbisSetupFault::Truncated : VorbisSetupFault::Malformed;
    }

    const std::uint32_t floors = bits.Read(6) + 1;
    for (std::uint32_t i = 0; i < floors; ++i) {
        const VorbisSetupFault fault = SkipFloor(bits);
        if (fault != VorbisSetupFault::None) return fault;
    }

    const std::uint32_t residues = bits.Read(6) + 1;
    for (std::uint32_t i = 0; i < residues; ++i) {
        const VorbisSetupFault fault = ReadResidue(bits, dims, books);
        if (fault != VorbisSetupFault::None) return fault;
    }
    return bits.Failed() ? VorbisSetupFault::Truncated : VorbisSetupFault::None;
}
