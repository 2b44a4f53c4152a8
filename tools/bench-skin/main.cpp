// bench-skin: the cost of composing the whole item (DrawItem of the default skin, playing, with
// a scrolling title) against a plain SRCCOPY block copy of a bitmap of the same size, built and
// timed in the same run. Prints both times and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/msgbox.h"
#include "skin/SkinLoader.h"
#include "skin/SkinView.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double BestMicroseconds(int rounds, int iterations, F&& body) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        for (int i = 0; i < iterations; ++i) {
            body();
        }
        const double us =
            std::chrono::duration<double, std::micro>(Clock::now() - start).count() / iterations;
        best = std::min(best, us);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::string skin = "midnight.xml";
    std::filesystem::path folder = std::filesystem::path(TOVREL_SOURCE_DIR) / "data" / "skins";
    int iterations = 2000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::printf(
                "Usage: bench-skin [--skin FILE.xml] [--folder DIR] [--iterations N]\n"
                "Times DrawItem of a skin (default data/skins/midnight.xml) against a plain block\n"
                "copy of a bitmap of the item's size, and prints the ratio.\n");
            return 0;
        }
        if (a == "--skin" && i + 1 < argc) {
            skin = argv[++i];
        } else if (a == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (a == "--iterations" && i + 1 < argc) {
            iterations = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "bench-skin: unknown argument %s (try --help)\n", a.c_str());
            return 2;
        }
    }
    files::SetDeviceRoot(folder);
    bool failed = false;
    msgbox::SetPresenter([&](const msgbox::Box&) {
        failed = true;
        return IDOK;
    });
    SkinLayout layout;
    LoadSkin(layout, u"\\", std::u16string(skin.begin(), skin.end()));
    const LONG w = layout.Width(), h = layout.Height();
    if (failed || w <= 0 || h <= 0 || !layout.skinBitmap) {
        std::fprintf(stderr, "bench-skin: cannot load %s from %s\n", skin.c_str(), folder.c_str());
        return 1;
    }
    const RECT r = layout.BackgroundRect();

    SkinView view;
    view.Bind(layout, nullptr, nullptr);
    HDC cacheDc = CreateCompatibleDC(nullptr);
    HBITMAP cacheBitmap = CreateCompatibleBitmap(cacheDc, r.right, r.bottom);
    SelectObject(cacheDc, cacheBitmap);
    view.StoreBackgroundCache(cacheDc, cacheBitmap);
    view.SetPlayState(PlayState::Playing);
    view.SetDuration(200000);
    view.SetPosition(80000);
    view.SetElapsed(80);
    view.SetLevels(0, 70);
    view.SetLevels(1, 55);
    view.SetVolume(60);
    view.SetScrollingTitle(u"A title long enough to scroll across the display");

    gfx::UniqueDC screen(CreateCompatibleDC(nullptr));
    gfx::UniqueBitmap screenBitmap(CreateCompatibleBitmap(screen.get(), r.right, r.bottom));
    gfx::Selection onScreen(screen.get(), screenBitmap.get());
    gfx::UniqueDC source(CreateCompatibleDC(nullptr));
    gfx::UniqueBitmap sourceBitmap(CreateCompatibleBitmap(source.get(), w, h));
    gfx::Selection fromSource(source.get(), sourceBitmap.get());

    const int rounds = 5;
    view.DrawItem(screen.get(), r);  // warm up: fonts and glyph caches
    const double draw = BestMicroseconds(rounds, iterations, [&] { view.DrawItem(screen.get(), r); });
    const double copy = BestMicroseconds(rounds, iterations * 10, [&] {
        BitBlt(screen.get(), r.left, r.top, w, h, source.get(), 0, 0, SRCCOPY);
    });
    std::printf("skin %s, item %ld x %ld, %d draws per round, best of %d rounds\n", skin.c_str(), long(w),
                long(h), iterations, rounds);
    std::printf("DrawItem:        %9.2f us\n", draw);
    std::printf("BitBlt (SRCCOPY): %8.2f us\n", copy);
    std::printf("ratio DrawItem / BitBlt: %.1f\n", draw / copy);
    return 0;
}
