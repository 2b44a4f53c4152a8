// Text conversions on arbitrary bytes: UTF-8 to UTF-16 and back, and the code-page calls with
// buffers of every size, which must never write past the count they are given.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // First byte picks the code page and the destination size; the rest is the text.
    const std::uint8_t control = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const std::u16string wide = text::Utf8ToUtf16(bytes);
    const std::string narrow = text::Utf16ToUtf8(wide);
    // Decoding is a fixed point after one round: well-formed output decodes to itself.
    Check(text::Utf8ToUtf16(narrow) == wide);
    // Arbitrary units (lone surrogates included) always encode to well-formed UTF-8.
    std::u16string units(bytes.size() / 2, u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * 2);
    const std::string encoded = text::Utf16ToUtf8(units);
    Check(text::Utf16ToUtf8(text::Utf8ToUtf16(encoded)) == encoded);

    if (bytes.empty()) {
        return 0;
    }
    const UINT pages[] = {CP_ACP, CP_1252, CP_UTF8, 437};
    const UINT page = pages[control & 3];
    const int dstLen = control >> 2;
    const int srcLen = static_cast<int>(bytes.size());
    const std::string terminated(bytes);  // for the -1 length form

    // One guard unit past the given size catches an overflow.
    std::vector<WCHAR> out(static_cast<std::size_t>(dstLen) + 1, 0xABCD);
    const int needed = MultiByteToWideChar(page, 0, bytes.data(), srcLen, nullptr, 0);
    const int got = MultiByteToWideChar(page, 0, bytes.data(), srcLen, dstLen ? out.data() : nullptr, dstLen);
    Check(out[static_cast<std::size_t>(dstLen)] == 0xABCD);
    Check(got == 0 || got == needed);
    MultiByteToWideChar(page, 0, terminated.c_str(), -1, dstLen ? out.data() : nullptr, dstLen);
    Check(out[static_cast<std::size_t>(dstLen)] == 0xABCD);

    std::vector<char> back(static_cast<std::size_t>(dstLen) + 1, '\x5A');
    BOOL usedDefault = FALSE;
    if (!units.empty()) {
        WideCharToMultiByte(page, 0, units.data(), static_cast<int>(units.size()),
                            dstLen ? back.data() : nullptr, dstLen, nullptr,
                            page == CP_UTF8 ? nullptr : &usedDefault);
        Check(back[static_cast<std::size_t>(dstLen)] == '\x5A');
    }
    return 0;
}
