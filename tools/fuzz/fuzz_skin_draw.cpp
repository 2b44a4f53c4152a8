// The drawing target, not a parser target: the whole skin load on arbitrary skin-file bytes,
// with a valid bitmap beside the file, then the item drawn on each input. The load never
// crashes, a parse failure keeps the previous skin, and the item can always be drawn.
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/msgbox.h"
#include "skin/SkinLoader.h"
#include "skin/SkinView.h"

namespace {

void Put32(std::string& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(char(v >> (8 * i)));
}

// A 64 x 48 24-bit bitmap of stripes, named "skin.bmp" so fuzzed files that keep the bmp
// property of the seed skins find it.
std::string SmallBitmap() {
    const int w = 64, h = 48, stride = w * 3;
    std::string b = "BM";
    Put32(b, 54 + stride * h);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    b += std::string("\x01\x00\x18\x00", 4);
    for (int i = 0; i < 6; ++i) Put32(b, i == 1 ? stride * h : 0);
    for (int i = 0; i < stride * h; ++i) b.push_back(char((i * 37) & 0xFF));
    return b;
}

struct Device {
    std::filesystem::path skin;
    SkinLayout layout;
    SkinView view;
    Device() {
        const std::filesystem::path& root = fuzz::ScratchRoot("skin");
        std::ofstream(root / "skin.bmp", std::ios::binary) << SmallBitmap();
        msgbox::SetPresenter([](const msgbox::Box&) { return IDOK; });
        skin = root / "s.xml";
        view.Bind(layout, nullptr, nullptr);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Device device;
    std::ofstream(device.skin, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const int before = device.layout.Height();
    const bool parsed = [&] {
        CdomImplementation probe;
        return probe.createDocument(u"\\s.xml") == CdomImplementation::Result::Ok;
    }();
    // The load reports what the parser found, and a file that does not parse changes nothing.
    fuzz::Check(LoadSkin(device.layout, u"\\", u"s.xml") == parsed);
    if (!parsed) {
        fuzz::Check(device.layout.Height() == before);
    }
    // Draw the item as the window would (bounded, so a huge background is simply skipped).
    const LONG w = device.layout.Width(), h = device.layout.Height();
    if (w > 0 && h > 0 && w <= 1024 && h <= 1024) {
        gfx::UniqueDC dc(CreateCompatibleDC(nullptr));
        gfx::UniqueBitmap target(CreateCompatibleBitmap(dc.get(), 1024, 1024));
        gfx::Selection selected(dc.get(), target.get());
        device.view.SetScrollingTitle(u"fuzz");
        device.view.SetDuration(int(size % 7));
        device.view.SetPosition(int(size));
        device.view.DrawItem(dc.get(), device.layout.BackgroundRect());
    }
    return 0;
}
