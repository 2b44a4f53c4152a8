#include "lists/LineFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/text.h"

namespace {

constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
// Bytes kept of one line: more than any line that fits the buffers can take in UTF-8.
constexpr std::size_t kMaxLineBytes = 4 * 1024;

// Decodes one UTF-8 sequence at bytes[at]; false for a malformed one (bad lead or continuation
// byte, overlong form, surrogate, beyond U+10FFFF, cut short).
bool DecodeUtf8(std::string_view bytes, std::size_t& at, char32_t& code) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    int extra = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        ++at;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    if (bytes.size() - at <= static_cast<std::size_t>(extra)) return false;
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return false;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    at += static_cast<std::size_t>(extra) + 1;
    return true;
}

bool IsUtf8WithHighBytes(std::string_view bytes) {
    bool high = false;
    for (std::size_t at = 0; at < bytes.size();) {
        high = high || static_cast<unsigned char>(bytes[at]) > 0x7F;
        char32_t code = 0;
        if (!DecodeUtf8(bytes, at, code)) return false;
    }
    return high;
}

// Appends one character (a surrogate pair above U+FFFF) when it fits whole; false when the
// line is full, so that the text is cut there and never loses a character in its middle.
bool Put(WCHAR* line, std::size_t capacity, std::size_t& length, char32_t code) {
    const std::size_t units = code > 0xFFFF ? 2 : 1;
    if (length + units >= capacity) return false;
    if (units == 2) {
        code -= 0x10000;
        line[length++] = static_cast<WCHAR>(0xD800 + (code >> 10));
        line[length++] = static_cast<WCHAR>(0xDC00 + (code & 0x3FF));
    } else {
        line[length++] = static_cast<WCHAR>(code);
    }
    line[length] = 0;
    return true;
}

// The bytes of one line, 0x00 and 0x0D already dropped, as text: UTF-8 after the mark EF BB BF
// (up to the first malformed sequence), UTF-8 when the bytes are valid UTF-8 with a byte above
// 0x7F (a playlist typed in a text editor), else one character per byte.
void Decode(std::string_view bytes, WCHAR* line, std::size_t capacity) {
    std::size_t length = text::Length(line);
    const bool marked =
        bytes.size() >= 3 && std::equal(kUtf8Mark, kUtf8Mark + 3, bytes.begin(), [](unsigned char a, char b) {
            return a == static_cast<unsigned char>(b);
        });
    if (marked || IsUtf8WithHighBytes(bytes)) {
        for (std::size_t at = marked ? 3 : 0; at < bytes.size();) {
            char32_t code = 0;
            if (!DecodeUtf8(bytes, at, code) || !Put(line, capacity, length, code)) break;
        }
        return;
    }
    for (char byte : bytes) {
        if (!Put(line, capacity, length, static_cast<unsigned char>(byte))) break;
    }
}

// The line rules, over any source of single bytes (NextByte returns false at the end).
template <typename Source>
bool ReadLineFrom(Source& source, WCHAR* line, std::size_t capacity) {
    if (capacity == 0) return false;
    std::string bytes;
    for (;;) {
        unsigned char byte = 0;
        if (!source.NextByte(byte)) {
            Decode(bytes, line, capacity);
            return false;
        }
        if (byte == 0x0A) {
            Decode(bytes, line, capacity);
            return true;
        }
        if (byte == 0x0D || byte == 0x00) continue;
        if (bytes.size() < kMaxLineBytes) {
            bytes.push_back(static_cast<char>(byte));
        } else if (!source.SkipToLineEnd()) {
            // The rest of an over-long line is never kept: pass over it to its 0A at once.
            Decode(bytes, line, capacity);
            return false;
        } else {
            Decode(bytes, line, capacity);
            return true;
        }
    }
}

struct SingleByteSource {
    HANDLE file;
    bool NextByte(unsigned char& byte) {
        DWORD read = 0;
        return ReadFile(file, &byte, 1, &read, nullptr) && read == 1;
    }
    bool SkipToLineEnd() {
        for (unsigned char byte = 0; NextByte(byte);) {
            if (byte == 0x0A) return true;
        }
        return false;
    }
};

}  // namespace

bool ReadTextLine(HANDLE file, WCHAR* line, std::size_t capacity) {
    SingleByteSource source{file};
    return ReadLineFrom(source, line, capacity);
}

namespace linefile {

bool LineReader::NextByte(unsigned char& byte) {
    if (next_ == end_) {
        DWORD read = 0;
        if (!ReadFile(file_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &read, nullptr) ||
            read == 0) {
            return false;
        }
        next_ = 0;
        end_ = read;
    }
    byte = buffer_[next_++];
    return true;
}

bool LineReader::SkipToLineEnd() {
    for (;;) {
        const auto* begin = buffer_.data() + next_;
        if (const void* found = std::memchr(begin, 0x0A, end_ - next_)) {
            next_ += static_cast<std::size_t>(static_cast<const unsigned char*>(found) - begin) + 1;
            return true;
        }
        // Nothing of this block is kept: read the next one in its place, a large one at a time.
        DWORD read = 0;
        if (!ReadFile(file_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &read, nullptr) ||
            read == 0) {
            next_ = end_ = 0;
            return false;
        }
        next_ = 0;
        end_ = read;
    }
}

bool LineReader::ReadLine(WCHAR* line, std::size_t capacity) { return ReadLineFrom(*this, line, capacity); }

}  // namespace linefile

namespace linefile {

void AppendField(std::string& bytes, std::u16string_view field) {
    if (field.empty()) return;
    // The single-byte form cannot hold a character above U+00FF, and Latin-1 characters whose
    // bytes happen to spell valid UTF-8 ("Ã©") would read back as other characters: such a line
    // is UTF-8 after a mark. Every other line keeps the form's bytes exactly.
    std::string low(field.size(), '\0');
    std::transform(field.begin(), field.end(), low.begin(),
                   [](char16_t unit) { return static_cast<char>(unit); });
    if (std::any_of(field.begin(), field.end(), [](char16_t unit) { return unit > 0xFF; }) ||
        IsUtf8WithHighBytes(low)) {
        bytes.append("\xEF\xBB\xBF");
        bytes.append(text::Utf16ToUtf8(field));
        return;
    }
    for (char16_t unit : field) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    // The form leaves out the last byte of every field.
    bytes.pop_back();
}

void AppendBreak(std::string& bytes) { bytes.append("\r\n"); }

namespace {

bool WriteBytes(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

}  // namespace

bool WriteField(HANDLE file, std::u16string_view field) {
    std::string bytes;
    AppendField(bytes, field);
    return WriteBytes(file, bytes);
}

bool WriteBreak(HANDLE file) { return WriteBytes(file, "\r\n"); }

ReplaceResult ReplaceFile(std::u16string_view devicePath, const std::function<bool(HANDLE)>& writeContents) {
    const std::u16string target(devicePath);
    const std::u16string temporary = target + u".tmp";
    UniqueFile file(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return ReplaceResult::CannotCreate;
    bool ok = writeContents(file.get());
    ok = FlushFileBuffers(file.get()) && ok;
    ok = file.Close() && ok;
    ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return ReplaceResult::WriteFailed;
    }
    return ReplaceResult::Replaced;
}

void RemoveLeftoverTemporaryFiles(std::u16string_view playlistsFolder) {
    const std::u16string folder(playlistsFolder);
    std::vector<std::u16string> names = {u"config.tmp", u"resume.tmp"};
    WIN32_FIND_DATAW data{};
    UniqueFind find(FindFirstFileW((folder + u"*.pl.tmp").c_str(), &data));
    if (find) {
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(data.cFileName);
        } while (FindNextFileW(find.get(), &data));
    }
    for (const std::u16string& name : names) DeleteFileW((folder + name).c_str());
}

}  // namespace linefile
