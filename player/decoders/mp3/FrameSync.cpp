/*
 * Scans forward from the file's current position for a 4-byte frame header that a test accepts,
 * and leaves the file positioned on it. It reads 4096-byte windows and keeps the last three bytes
 * of each window for the next one. The three public searches all use SearchFrom: they differ only
 * in the test and in an optional byte limit.
 */
#include "decoders/mp3/FrameSync.h"

#include <cstring>

#include "decoders/mp3/MpegFrameHeader.h"

namespace {

constexpr DWORD kWindow = 4096;
constexpr DWORD kCarry = 3;  // a position needs 4 bytes; the last 3 wait for the next window

template <typename Test>
std::int64_t SearchFrom(FileSource& file, Test isStart, std::int64_t reach = -1) {
    LockHold hold(file.Guard());
    std::uint8_t window[kWindow];
    DWORD held = 0;
    std::int64_t searched = 0;
    for (;;) {
        // The limit is checked before each read, so the search can run up to one window past reach
        // before it gives up.
        if (reach >= 0 && searched > reach) return FILE_SOURCE_FAILED;
        DWORD got = 0;
        if (!file.Read(window + held, kWindow - held, &got)) got = 0;
        const DWORD n = held + got;
        // With fewer than four bytes held, no header fits, so the end of the file ends the search.
        if (n < 4) return FILE_SOURCE_FAILED;
        for (DWORD i = 0; i + 4 <= n; ++i) {
            if (!isStart(window + i)) continue;
            // The file stands right behind the window; step back to the hit.
            const std::int64_t here = file.Seek(0, FILE_CURRENT);
            if (here == FILE_SOURCE_FAILED) return FILE_SOURCE_FAILED;
            // The file stands n bytes past the window's start. For example, with n = 4096 and a
            // hit at i = 10, the hit is 4086 bytes behind the current position.
            const std::int64_t offset = here - static_cast<std::int64_t>(n - i);
            return file.Seek(offset, FILE_BEGIN);
        }
        // The window held no header and nothing more came: the end of the file.
        if (got == 0) return FILE_SOURCE_FAILED;
        searched += got;
        // The loop tests starts only up to n - 4. The last three bytes may begin a header whose
        // fourth byte is still unread, so they move to the front.
        std::memmove(window, window + n - kCarry, kCarry);
        held = kCarry;
    }
}

}  // namespace

std::int64_t FindFrameSync(FileSource& file) {
    return SearchFrom(file, [](const std::uint8_t* b) { return IsPlausibleFrameStart(b); });
}

std::int64_t FindFrameSync(FileSource& file, std::int64_t reach) {
    return SearchFrom(
        file, [](const std::uint8_t* b) { return IsPlausibleFrameStart(b); }, reach);
}

std::int64_t FindMatchingFrameSync(FileSource& file, int version, int layer) {
    return SearchFrom(file, [=](const std::uint8_t* b) { return IsMatchingFrameStart(b, version, layer); });
}
