/*
 * Reads and writes the line-file form. Reading turns each byte into one character, ends a line at
 * LF and drops CR and zero bytes; ReadTextLine reads one byte per call, while LineReader refills a
 * buffer, and both use one line routine. Writing stores each UTF-16 unit as two bytes, low byte
 * first, and ReplaceFile makes a whole file appear at once.
 */
#include "playlist/LineFile.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/text.h"

namespace {

// The line rules, over any source of single bytes (NextByte returns false at the end).
template <typename Source>
bool ReadLineFrom(Source& source, WCHAR* line, std::size_t capacity) {
    if (capacity == 0) return false;
    // Text goes after what line already holds, so callers pass a zeroed buffer. Only capacity-1
    // characters are kept and the rest of a long line is dropped, so a capacity of 260 keeps 259.
    // Returns false at the end of the source, leaving the text read so far in line.
    std::size_t length = text::Length(line);
    for (;;) {
        unsigned char byte = 0;
        if (!source.NextByte(byte)) return false;
        if (byte == 0x0A) return true;
        if (byte == 0x0D || byte == 0x00) continue;
        if (length + 1 < capacity) {
            line[length++] = static_cast<WCHAR>(byte);
            line[length] = 0;
        }
    }
}

struct SingleByteSource {
    HANDLE file;
    bool NextByte(unsigned char& byte) {
        DWORD read = 0;
        return ReadFile(file, &byte, 1, &read, nullptr) && read == 1;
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

bool LineReader::ReadLine(WCHAR* line, std::size_t capacity) { return ReadLineFrom(*this, line, capacity); }

}  // namespace linefile

namespace linefile {

// Example: "ab" gives 61 00 62 00, and dropping the last byte leaves 61 00 62. The empty check
// keeps pop_back off an empty string.
void AppendField(std::string& bytes, std::u16string_view field) {
    if (field.empty()) return;
    for (char16_t unit : field) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    // The form leaves out the last byte of every field.
    bytes.pop_back();
}

void AppendBreak(std::string& bytes) { bytes.append("\r\n"); }

namespace {

struct FileCloser {
    HANDLE handle;
    ~FileCloser() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    // Taking the handle out before closing keeps the destructor from closing it a second time.
    bool Close() {
        HANDLE h = handle;
        handle = INVALID_HANDLE_VALUE;
        return CloseHandle(h) != FALSE;
    }
};

bool WriteBytes(HANDLE file, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Each call writes at most 1 MiB, which fits a DWORD length. A write of zero bytes is
        // treated as a failure, so the loop cannot run forever.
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
    // CREATE_ALWAYS overwrites any temporary left by an earlier failure.
    FileCloser file{CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) return ReplaceResult::CannotCreate;
    bool ok = writeContents(file.handle);
    // Flush and close run even after a failed write, so the handle is closed before the move or
    // the delete. On any failure the target file is left unchanged.
    ok = FlushFileBuffers(file.handle) && ok;
    ok = file.Close() && ok;
    ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return ReplaceResult::WriteFailed;
    }
    return ReplaceResult::Replaced;
}

}  // namespace linefile
