#include "dialogs/SkinDialog.h"

#include <memory>
#include <string>
#include <utility>

#include "dialogs/Dialogs.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "playlist/Settings.h"
#include "resources/Resources.h"
#include "shell/PlayerShell.h"
#include "skin/SkinFallback.h"
#include "skin/SkinFiles.h"
#include "skin/SkinLoader.h"

namespace {

HWND SkinBox(HWND dialog) { return GetDlgItem(dialog, IDC_SKIN_COMBO); }

// The skin in use: the layout's, unless the start-up found none.
std::u16string SkinInUse() {
    return Shell().State().skinMissing ? std::u16string(Shell().Settings().skinName)
                                       : std::u16string(Shell().Layout().skinFile);
}

BOOL OnInitDialog(HWND dialog) {
    if (!InitFullScreenDialog(dialog, IDR_SKINS_MENU)) {
        return FALSE;
    }
    ListSkins(Shell().State().skinsFolder, SkinBox(dialog));
    SelectSkinInList(SkinBox(dialog), SkinInUse());
    return TRUE;
}

void DrawLine(HDC dc, LPCWSTR text, RECT rect) { DrawTextW(dc, text, -1, &rect, DT_SINGLELINE); }

void OnPaint(HWND dialog) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(dialog, &paint);
    if (dc != nullptr) {
        SetBkMode(dc, TRANSPARENT);
        RECT client{};
        GetClientRect(dialog, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        DrawDialogHeading(dc, u"Select your skin:", RECT{2, 10, 110, 30});
        DrawLine(dc, u"Preview:", RECT{2, 70, 110, 90});
        DrawLine(dc, Shell().Layout().skinTitle, RECT{110, 70, 310, 90});
        const int width = Shell().Layout().Width();
        const int height = Shell().Layout().Height();
        if (Shell().Layout().skinBitmap && width > 0 && height > 0) {
            TransparentImage(dc, 0, 100, width, height, Shell().Layout().skinBitmap.get(), 0, 0, width,
                             height, Shell().Layout().transparentColor);
        }
        DrawDialogLogo(dc);
    }
    EndPaint(dialog, &paint);
}

void OnDone(HWND dialog) {
    Shell().State().restartRequested = true;
    EndDialog(dialog, IDOK);
    DestroyWindow(dialog);
    InvalidateRect(Shell().State().itemWindow, &Shell().Layout().BackgroundRect(), FALSE);
}

std::u16string ChosenSkin(HWND box) {
    const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) {
        return {};
    }
    const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length <= 0 || static_cast<std::size_t>(length) >= kTextBufferSize) {
        return {};
    }
    std::u16string name(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(name.data()));
    name.resize(static_cast<std::size_t>(length));
    return name;
}

}  // namespace

bool ApplySkinChoice(HWND dialog) {
    HWND box = SkinBox(dialog);
    const std::u16string chosen = ChosenSkin(box);
    if (chosen.empty()) {
        return false;
    }
    const std::u16string previous = SkinInUse();
    PlayerShell& shell = Shell();
    // Built whole into a layout of its own while the skin in use stays as it is. Its messages
    // wait until a whole skin is in use again: the new one, or the old one kept.
    auto skin = std::make_unique<SkinLayout>();
    SkinLoadMessages messages;
    LoadSkin(*skin, shell.State().skinsFolder, chosen, messages);
    const bool loaded = SkinLoaded(*skin);
    // XML and bitmap were fine, so the loader said nothing: the skin has no background.
    const bool noBackground = !loaded && skin->dom &&
                              skin->dom->getStatusCode() == CdomImplementation::kStatusOk && skin->skinBitmap;
    if (!loaded) {
        skin.reset();
        SelectSkinInList(box, previous);
        ShowSkinLoadMessages(messages);
        if (noBackground) {
            MessageBoxW(dialog, u"This skin has no background to show.", chosen.c_str(), MB_OK | MB_ICONHAND);
        }
        return false;
    }
    // Written only once the skin has loaded: a skin that cannot be shown must not be named
    // there, or every later start-up would begin with its error.
    text::Copy(shell.Settings().skinName, kTextBufferSize, chosen);
    const bool saved = WriteSettings(shell.Settings());
    shell.UseSkin(std::move(skin));
    ShowSkinLoadMessages(messages);
    if (!saved) {
        // Shown now all the same; the next start would quietly bring the old skin back.
        MessageBoxW(dialog, u"The skin is in use now, but it could not be saved for the next start.",
                    u"Tovrel Player", MB_OK | MB_ICONEXCLAMATION);
    }
    InvalidateRect(dialog, nullptr, FALSE);
    return true;
}

INT_PTR SkinDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_PAINT:
            OnPaint(dialog);
            return 0;
        case WM_COMMAND:
            // Escape closes it as OK does: a chosen skin is already in use.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                OnDone(dialog);
                return TRUE;
            }
            if (LOWORD(wParam) == IDC_SKIN_COMBO) {
                if (HIWORD(wParam) == CBN_SELCHANGE) {
                    ApplySkinChoice(dialog);
                }
                return TRUE;
            }
            return FALSE;
        case WM_NOTIFY:
            OnListNotify(dialog, message, static_cast<int>(wParam), reinterpret_cast<NMHDR*>(lParam));
            return 0;
        default:
            return 0;
    }
}
