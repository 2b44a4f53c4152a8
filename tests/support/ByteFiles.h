// Bytes for hand-made fixtures: little-endian fields, and whole files read and written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// Appends v as 2 or 4 little-endian bytes.
void PutLe16(Bytes& out, std::uint32_t v);
void PutLe32(Bytes& out, std::uint32_t v);
// v as 2 little-endian bytes.
Bytes Le16(std::uint32_t v);
// The little-endian value at p (which holds at least 2 or 4 bytes).
std::uint16_t ReadLe16(const std::uint8_t* p);
std::uint32_t ReadLe32(const std::uint8_t* p);

Bytes Concat(std::initializer_list<Bytes> parts);

// A whole file's bytes; empty when it cannot be read.
Bytes ReadFile(const std::filesystem::path& path);
std::string ReadText(const std::filesystem::path& path);
// Replaces the file's contents; false when it cannot be written.
bool WriteFile(const std::filesystem::path& path, const Bytes& bytes);
bool WriteText(const std::filesystem::path& path, std::string_view text);

}  // namespace testsupport
