// bench-skin: the cost of composing the whole item (DrawItem of the default skin, playing, with
// a scrolling title) against a plain SRCCOPY block copy of a bitmap of the same size, built and
// timed in the same run. Prints both times and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ProgramInfo.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "skin/SkinLoader.h"
#include "skin/SkinView.h"
#include "skinfile/SkinParser.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs `body` `iterations` times per round and divides the elapsed time by that count. It returns
// the lowest per-call time over all rounds, or 1e300 when rounds is 0.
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

// The parse of skins of many elements (just under the 4 MB file limit), against the XML parse
// alone of the same text: the skin's lookups must cost one walk, not one walk per property.
int BenchParse(const std::filesystem::path& folder) {
    // 900000 copies of "<e/>" make 3,600,000 bytes, which the comment above places just under the
    // 4 MB limit.
    std::string many;
    for (int i = 0; i < 900000; ++i) many += "<e/>";
    std::string skin;
    {
        FILE* f = std::fopen((folder / "midnight.xml").c_str(), "rb");
        if (f == nullptr) {
            std::fprintf(stderr, "bench-skin: cannot read %s\n", (folder / "midnight.xml").c_str());
            return 1;
        }
        char chunk[4096];
        // Reads the whole file in 4096-byte chunks until fread returns 0.
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) skin.append(chunk, n);
        std::fclose(f);
    }
    // The filler goes right after "<Skin>" (6 characters), so it lands inside the root element. If
    // the tag is missing, the skin text is used unchanged.
    const std::size_t open = skin.find("<Skin>");
    const struct {
        const char* name;
        std::string text;
    } kCases[] = {
        {"900,000 empty elements", "<Skin>" + many + "</Skin>"},
        {"midnight.xml after 900,000 empty elements",
         open == std::string::npos ? skin : skin.substr(0, open + 6) + many + skin.substr(open + 6)},
    };
    std::printf("skin parse (ParseSkinText) against the XML parse alone, best of 3\n");
    for (const auto& c : kCases) {
        const std::u16string text = text::Utf8ToUtf16(c.text);
        CdomImplementation dom;
        SkinDescription description;
        // The same CdomImplementation is reused for both timings; each case is timed as one call
        // per round, best of 3.
        const double xml = BestMicroseconds(3, 1, [&] { dom.createDocumentFromText(text); });
        const double parse = BestMicroseconds(3, 1, [&] { ParseSkinText(dom, text, description); });
        // The ratio is skin time over XML time; a value near 1 means the skin lookups add little
        // beyond the XML parse.
        std::printf("%-44s %5.2f MB: XML %8.1f ms, skin %8.1f ms, ratio %.2f\n", c.name,
                    double(c.text.size()) / 1e6, xml / 1000, parse / 1000, parse / xml);
    }
    return 0;
}

}  // namespace

constexpr char kUsage[] =
    "Usage: bench-skin [--skin FILE.xml] [--folder DIR] [--iterations N] [--parse]\n"
    "Times DrawItem of a skin (default data/skins/midnight.xml) against a plain block\n"
    "copy of a bitmap of the item's size, and prints the ratio. --parse: times instead the parse of\n"
    "skins of 900,000 elements against the XML parse alone of the same text.\n";

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "bench-skin", kUsage)) return 0;
    std::string skin = "midnight.xml";
    std::filesystem::path folder = std::filesystem::path(TOVREL_SOURCE_DIR) / "data" / "skins";
    int iterations = 2000;
    bool parse = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--skin" && i + 1 < argc) {
            skin = argv[++i];
        } else if (a == "--folder" && i + 1 < argc) {
            folder = argv[++i];
        } else if (a == "--iterations" && i + 1 < argc) {
            iterations = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--parse") {
            parse = true;
        } else {
            std::fprintf(stderr, "bench-skin: unknown argument %s (try --help)\n", a.c_str());
            return 2;
        }
    }
    // --parse returns early and uses only --folder; --skin and --iterations have no effect on it.
    if (parse) return BenchParse(folder);
    files::SetDeviceRoot(folder);
    bool failed = false;
    // Any message box raised during loading marks the load as failed and is answered with IDOK, so
    // loading never waits on a dialog.
    msgbox::SetPresenter([&](const msgbox::Box&) {
        failed = true;
        return IDOK;
    });
    SkinLayout layout;
    // The skin name is widened one char at a time into a u16string.
    LoadSkin(layout, u"\\", std::u16string(skin.begin(), skin.end()));
    const LONG w = layout.Width(), h = layout.Height();
    // A load counts as failed on a message box, a non-positive size or a missing skin bitmap.
    if (failed || w <= 0 || h <= 0 || !layout.skinBitmap) {
        std::fprintf(stderr, "bench-skin: cannot load %s from %s\n", skin.c_str(), folder.c_str());
        return 1;
    }
    const RECT r = layout.BackgroundRect();

    SkinView view;
    view.Bind(layout, nullptr, nullptr);
    // The background cache is sized to the background rect (r.right x r.bottom) and handed to the
    // view before any draw.
    HDC cacheDc = CreateCompatibleDC(nullptr);
    HBITMAP cacheBitmap = CreateCompatibleBitmap(cacheDc, r.right, r.bottom);
    SelectObject(cacheDc, cacheBitmap);
    view.StoreBackgroundCache(cacheDc, cacheBitmap);
    // A fixed playing state, including levels, volume and a long title, makes every timed DrawItem
    // compose the same set of elements.
    view.SetPlayState(PlayState::Playing);
    view.SetDuration(200000);
    view.SetPosition(80000);
    view.SetElapsed(80);
    view.SetLevels(0, 70);
    view.SetLevels(1, 55);
    view.SetVolume(60);
    view.SetScrollingTitle(u"A title long enough to scroll across the display");

    // Both timings draw into this one screen bitmap. The source bitmap has the item's size w x h.
    gfx::UniqueDC screen(CreateCompatibleDC(nullptr));
    gfx::UniqueBitmap screenBitmap(CreateCompatibleBitmap(screen.get(), r.right, r.bottom));
    gfx::Selection onScreen(screen.get(), screenBitmap.get());
    gfx::UniqueDC source(CreateCompatibleDC(nullptr));
    gfx::UniqueBitmap sourceBitmap(CreateCompatibleBitmap(source.get(), w, h));
    gfx::Selection fromSource(source.get(), sourceBitmap.get());

    const int rounds = 5;
    view.DrawItem(screen.get(), r);  // warm up: fonts and glyph caches
    const double draw = BestMicroseconds(rounds, iterations, [&] { view.DrawItem(screen.get(), r); });
    // Ten times as many iterations, yet the result is still per call, since BestMicroseconds
    // divides by the count.
    const double copy = BestMicroseconds(rounds, iterations * 10, [&] {
        BitBlt(screen.get(), r.left, r.top, w, h, source.get(), 0, 0, SRCCOPY);
    });
    std::printf("skin %s, item %ld x %ld, %d draws per round, best of %d rounds\n", skin.c_str(), long(w),
                long(h), iterations, rounds);
    std::printf("DrawItem:        %9.2f us\n", draw);
    std::printf("BitBlt (SRCCOPY): %8.2f us\n", copy);
    // For example, 50 us per draw against 5 us per copy prints 10.0.
    std::printf("ratio DrawItem / BitBlt: %.1f\n", draw / copy);
    return 0;
}
