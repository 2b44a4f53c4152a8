// The line-file form shared by the settings file and playlist files.
//
// Written form: each string as its UTF-16LE code units with the very last byte left out (n
// characters -> 2n-1 bytes, an empty string -> no bytes), strings separated by 0D 0A, nothing
// after the last one, no byte-order mark. A string holding a character above U+00FF, which that
// form cannot carry, is written as EF BB BF and the string in UTF-8 instead.
// Read form: byte by byte; 0A ends a line, 0D and 00 are dropped. A line starting with EF BB BF
// is UTF-8 (a malformed sequence ends its text); a line whose bytes are valid UTF-8 with a byte
// above 0x7F is UTF-8 too (typed in a text editor); in any other line each byte is the
// character of that value. So single-byte text with CR LF or LF reads the same as before, and
// files of the single-byte form keep their bytes and their reading.
//
// UI thread only (like everything of the playlist subsystem); no shared state.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "lists/TextBuffer.h"
#include "platform/types.h"

// Reads one line into line (capacity units including the terminator), appending to what the
// caller left there (normally nothing). Characters beyond capacity-1 are read and dropped, so a
// long line is cut, never overflows; past the longest line a line can hold (4 KB of bytes), the
// rest of the line is passed over to its 0A without being looked at. True when the line ended with 0A; false
// at the end of the file or on a read error, with the characters read so far kept.
bool ReadTextLine(HANDLE file, WCHAR* line, std::size_t capacity = kTextBufferSize);

namespace linefile {

// Reads lines by the same rules as ReadTextLine, from a buffer filled a block at a time, so a
// long playlist does not cost one read call per byte. It owns no handle and moves the file's
// position ahead of the lines returned: use one reader per open file, nothing else on it.
class LineReader {
public:
    explicit LineReader(HANDLE file) : file_(file) {}
    bool ReadLine(WCHAR* line, std::size_t capacity = kTextBufferSize);
    bool NextByte(unsigned char& byte);
    // Passes over the bytes up to and including the next 0A; false at the end of the file.
    bool SkipToLineEnd();

private:
    HANDLE file_;
    std::array<unsigned char, 64 * 1024> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

// Appends one string in the written form.
void AppendField(std::string& bytes, std::u16string_view field);
// Appends the separator 0D 0A.
void AppendBreak(std::string& bytes);
// Writes one string in the written form, or the separator; false when the write fails.
bool WriteField(HANDLE file, std::u16string_view field);
bool WriteBreak(HANDLE file);

enum class ReplaceResult { Replaced, CannotCreate, WriteFailed };

// Replaces the file at devicePath with what writeContents writes to the handle it is given, so
// that the path always holds the old or the new contents, never a part: writes "<path>.tmp"
// beside it, flushes it, then renames it over the target. writeContents returns false when a
// write failed. The temporary file is removed again on failure. CannotCreate: the temporary file
// could not be created (a bad name, a missing folder); WriteFailed: writing, flushing or the
// rename failed (a full disk) and the old file is untouched.
ReplaceResult ReplaceFile(std::u16string_view devicePath, const std::function<bool(HANDLE)>& writeContents);

// Deletes the temporary files that ReplaceFile left in the playlists folder (with its trailing
// backslash) when the player was killed in a save: "config.tmp", "resume.tmp" and "*.pl.tmp".
// Nothing else is touched. Call at start-up, before anything is saved.
void RemoveLeftoverTemporaryFiles(std::u16string_view playlistsFolder);

}  // namespace linefile
