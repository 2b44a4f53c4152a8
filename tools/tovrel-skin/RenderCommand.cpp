#include "RenderCommand.h"

#include <iostream>

#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "skin/SkinCheck.h"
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

}  // namespace

int RunCheck(const std::filesystem::path& skin) {
    if (!std::filesystem::is_regular_file(skin)) {
        std::cerr << skin.string() << ": no such file\n";
        return 2;
    }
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
    if (!std::filesystem::is_regular_file(o.skin)) {
        std::cerr << o.skin.string() << ": no such file\n";
        return 2;
    }
    const std::u16string file = MountSkinFolder(o.skin);
    bool parseFailed = false;
    msgbox::SetHook([&](const msgbox::Box& box) {
        std::cerr << text::Utf16ToUtf8(box.caption) << ": " << text::Utf16ToUtf8(box.text) << '\n';
        parseFailed = true;
        return IDOK;
    });
    SkinLayout layout;
    LoadSkin(layout, u"\\", file);
    if (parseFailed) {
        return 1;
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
