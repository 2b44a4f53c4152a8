/*
 * Implements the little-endian helpers and whole-file reads and writes declared in ByteFiles.h.
 * PutLe32 is built from two PutLe16 calls, low half first, and Le16 wraps PutLe16 in a new vector;
 * files are opened in binary mode so no newline translation alters the bytes.
 */
#include "ByteFiles.h"

#include <fstream>
#include <iterator>

namespace testsupport {

// Only the low 16 bits of v survive the casts, e.g. 0x12345 appends 0x45, then 0x23.
void PutLe16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutLe32(Bytes& out, std::uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

Bytes Le16(std::uint32_t v) {
    Bytes b;
    PutLe16(b, v);
    return b;
}

std::uint16_t ReadLe16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

std::uint32_t ReadLe32(const std::uint8_t* p) {
    // p[3] is widened to uint32 before the shift so a byte of 0x80 or more does not shift into the
    // sign bit of int.
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the iterator range is empty and an
    // empty vector comes back.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // good() turns false if either the open or the write failed.
    return out.good();
}

bool WriteText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out.good();
}

}  // namespace testsupport
