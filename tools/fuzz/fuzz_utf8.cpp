// UTF-8 to UTF-16 for Vorbis comment values: with every count, never a unit written past it,
// always terminated, never a read past the source's terminator (the sanitizer sees that).
#include <cstdint>
#include <cstring>
#include <vector>

#include "decoders/common/TrackInfo.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int count = data[0] % 80;
    // The source exactly as long as its bytes and a terminator, so an over-read is caught.
    std::vector<char> source(data + 1, data + size);
    source.push_back('\0');
    std::vector<WCHAR> out(static_cast<std::size_t>(count) + 4, u'#');
    Utf8ToWide(source.data(), out.data(), count);
    if (count == 0) {
        Check(out[0] == u'#');
        return 0;
    }
    std::size_t length = 0;
    while (length < static_cast<std::size_t>(count) && out[length] != 0) ++length;
    Check(length < static_cast<std::size_t>(count));
    for (std::size_t i = static_cast<std::size_t>(count); i < out.size(); ++i) Check(out[i] == u'#');
    return 0;
}
