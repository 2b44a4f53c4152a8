// The BMP loader on arbitrary bytes: a bitmap comes back or null, and a returned bitmap is
// within the size limits and can be drawn.
#include <cstddef>
#include <cstdint>

#include "platform/gfx.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gfx::UniqueBitmap bitmap(gfx::LoadBitmapFromMemory(data, size));
    if (!bitmap) {
        return 0;
    }
    BITMAP info{};
    Check(GetObjectW(bitmap.get(), sizeof info, &info) == int(sizeof info));
    Check(info.bmWidth > 0 && info.bmHeight > 0 && info.bmWidth <= 16384 && info.bmHeight <= 16384);
    Check(static_cast<long long>(info.bmWidth) * info.bmHeight <= (1LL << 24));
    // Read the corners back through a context.
    gfx::UniqueDC dc(CreateCompatibleDC(nullptr));
    gfx::Selection selected(dc.get(), bitmap.get());
    Check(GetPixel(dc.get(), info.bmWidth - 1, info.bmHeight - 1) != CLR_INVALID);
    Check(GetPixel(dc.get(), info.bmWidth, 0) == CLR_INVALID);
    return 0;
}
