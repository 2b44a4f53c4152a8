#include "RenderCommand.h"

#include <cstring>
#include <fstream>
#include <iostream>

#include "ToolStatus.h"

#include "SkinCheck.h"
#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "skin/SkinLoader.h"
#include "skin/SkinView.h"

namespace {

// The skin's folder becomes the device root, so the skin is "\NAME.xml" and its bitmap sits
// beside it as the player expects.
std::u16string MountSkinFolder(const std::filesystem::path& skin) {
    const std::filesystem::path absolute = std::filesystem::absolute(skin);
    files::SetDeviceRoot(absolute.parent_path());
    return text::Utf8ToUtf16(absolute.filename().string());
}

// A skin is an XML file: after an optional byte-order mark and white space (or the zero bytes
// of UTF-16), its first character is '<'. Anything else is no skin at all, whatever it is.
bool LooksLikeXml(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[512] = {};
    in.read(head, sizeof head);
    const std::size_t got = static_cast<std::size_t>(in.gcount());
    std::size_t i = 0;
    if (got >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0)
        i = 3;
    else if (got >= 2 && (std::memcmp(head, "\xFF\xFE", 2) == 0 || std::memcmp(head, "\xFE\xFF", 2) == 0))
        i = 2;
    for (; i < got; ++i) {
        const char c = head[i];
        if (c == '<') return true;
        if (c != 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return false;
}

// The skin file as a file: there, a file, readable and XML. Reports and answers the status.
ToolStatus CheckSkinFile(const std::filesystem::path& skin) {
    InputProblem problem = CheckInputFile(skin);
    if (problem.status == kStatusOk && !LooksLikeXml(skin)) {
        problem = {kStatusUnknownKind, "not a skin file (a skin is an XML file)"};
    }
    if (problem.status != kStatusOk)
        std::cerr << "tovrel-skin: " << skin.string() << ": " << problem.message << '\n';
    return problem.status;
}

// The skin's bitmap as a file, when the loader got no bitmap from it.
ToolStatus ReportBitmap(const std::filesystem::path& skin, const SkinLayout& layout) {
    const std::string name = text::Utf16ToUtf8(layout.bitmapFile);
    if (name.empty()) {
        std::cerr << "tovrel-skin: " << skin.string() << ": the skin names no bitmap\n";
        return kStatusFailed;
    }
    std::string relative = name;
    for (char& c : relative) c = c == '\\' ? '/' : c;
    const std::filesystem::path bitmap = std::filesystem::absolute(skin).parent_path() / relative;
    InputProblem problem = CheckInputFile(bitmap);
    if (problem.status == kStatusOk) problem = {kStatusUnknownKind, "not a BMP file this player reads"};
    std::cerr << "tovrel-skin: " << skin.string() << ": bitmap " << bitmap.string() << ": " << problem.message
              << '\n';
    return problem.status;
}

}  // namespace

int RunCheck(const std::filesystem::path& skin) {
    if (const ToolStatus status = CheckSkinFile(skin); status != kStatusOk) return status;
    const std::u16string file = MountSkinFolder(skin);
    const std::vector<SkinProblem> problems = CheckSkin(u"\\", file);
    for (const SkinProblem& p : problems) {
        std::cout << skin.string();
        if (p.line > 0) {
            std::cout << ':' << p.line << ':' << p.column;
        }
        std::cout << ": " << p.message << '\n';
    }
    if (problems.empty()) {
        std::cout << skin.string() << ": no problems found\n";
        return 0;
    }
    std::cout << problems.size() << (problems.size() == 1 ? " problem\n" : " problems\n");
    return 1;
}

int RunRender(const RenderOptions& o) {
    if (const ToolStatus status = CheckSkinFile(o.skin); status != kStatusOk) return status;
    const std::u16string file = MountSkinFolder(o.skin);
    bool parseFailed = false;
    msgbox::SetPresenter([&](const msgbox::Box& box) {
        std::cerr << text::Utf16ToUtf8(box.caption) << ": " << text::Utf16ToUtf8(box.text) << '\n';
        parseFailed = true;
        return IDOK;
    });
    SkinLayout layout;
    LoadSkin(layout, u"\\", file);
    // The loader reports a bitmap it cannot open too; the tool says why, with its own status.
    const bool bitmapNamed = layout.bitmapFile[0] != u'\0';
    if (parseFailed && !(bitmapNamed && !layout.skinBitmap)) {
        return kStatusFailed;
    }
    if (!layout.skinBitmap) {
        return ReportBitmap(o.skin, layout);
    }
    const RECT r = layout.BackgroundRect();
    const LONG width = layout.Width(), height = layout.Height();
    if (width <= 0 || height <= 0 || r.left < 0 || r.top < 0) {
        std::cerr << o.skin.string() << ": the background rectangle is empty or off the item\n";
        return 1;
    }

    SkinView view;
    view.Bind(layout, nullptr, nullptr);
    // The capture of the home screen: one colour over the whole area the item copies from.
    {
        HDC cache = CreateCompatibleDC(nullptr);
        HBITMAP pixels = CreateCompatibleBitmap(cache, r.right, r.bottom);
        if (cache == nullptr || pixels == nullptr) {
            std::cerr << "the item is too large to draw\n";
            DeleteDC(cache);
            return 1;
        }
        SelectObject(cache, pixels);
        const RECT all{0, 0, r.right, r.bottom};
        gfx::UniqueBrush brush(
            CreateSolidBrush(RGB(int(o.backdrop >> 16), int(o.backdrop >> 8), int(o.backdrop))));
        FillRect(cache, &all, brush.get());
        view.StoreBackgroundCache(cache, pixels);
    }
    view.SetPlayState(o.playState);
    view.SetElapsed(o.elapsedSeconds);
    view.SetLevels(0, o.leftLevel);
    view.SetLevels(1, o.rightLevel);
    view.SetDuration(o.durationMs);
    view.SetPosition(o.positionMs);
    view.SetVolume(o.volume);
    if (o.title) {
        view.SetScrollingTitle(o.title->c_str());
        // Show the title itself at the left of its area, past the spaces it enters with.
        const std::u16string shown = view.titleText;
        const std::size_t spaces = shown.find_first_not_of(u' ');
        view.SetScrollOffset(o.scrollOffset.value_or(spaces == std::u16string::npos ? 0 : int(spaces)));
    } else if (o.scrollOffset) {
        view.SetScrollOffset(*o.scrollOffset);
    }

    gfx::UniqueDC target(CreateCompatibleDC(nullptr));
    gfx::UniqueBitmap canvas(CreateCompatibleBitmap(target.get(), r.right, r.bottom));
    if (!target || !canvas) {
        std::cerr << "the item is too large to draw\n";
        return 1;
    }
    {
        gfx::Selection selected(target.get(), canvas.get());
        if (o.pressed == PRESSED_THUMB) {
            // The held thumb is drawn where the last frame put it: draw that frame first.
            const int offset = view.scrollOffset;
            view.DrawItem(target.get(), r);
            view.SetScrollOffset(offset);
        }
        view.pressedControl = o.pressed;
        view.DrawItem(target.get(), r);
    }
    gfx::UniqueBitmap item(CropBitmap(canvas.get(), r.left, r.top, width, height));
    if (!item || !gfx::SaveBitmapAsPng(item.get(), o.output)) {
        std::cerr << o.output.string() << ": cannot write the image\n";
        return 1;
    }
    return 0;
}
