// The item's background and painting: the home screen paints its watermark into the item on
// each erase; the next paint captures it once as the SkinView's background, and every paint
// draws the whole item from that capture.
#include "platform/gfx.h"
#include "shell/ItemWindow.h"
#include "shell/PlayerShell.h"

LRESULT OnItemEraseBackground(HWND window, HDC dc) {
    TODAYDRAWWATERMARKINFO watermark{};
    watermark.hdc = dc;
    GetClientRect(window, &watermark.rc);
    watermark.hwnd = window;
    SendMessageW(GetParent(window), TODAYM_DRAWWATERMARK, 0, reinterpret_cast<LPARAM>(&watermark));
    Shell().State().backgroundPending = true;
    return 1;
}

namespace {

void CaptureBackground(HDC paintDc) {
    Shell().View().ReleaseBackgroundCache();
    RECT client{};
    GetClientRect(Shell().State().itemWindow, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    gfx::UniqueDC memory(CreateCompatibleDC(paintDc));
    gfx::UniqueBitmap bitmap(CreateCompatibleBitmap(paintDc, width, height));
    if (!memory || !bitmap) {
        return;
    }
    SelectObject(memory.get(), bitmap.get());
    BitBlt(memory.get(), 0, 0, width, height, paintDc, 0, 0, SRCCOPY);
    Shell().View().StoreBackgroundCache(memory.release(), bitmap.release());
}

// A line of text on the home screen's background, in its text colour.
void DrawNotice(HWND window, HDC dc, RECT client, LPCWSTR notice) {
    SetBkMode(dc, TRANSPARENT);
    const auto color = COLORREF(SendMessageW(GetParent(window), TODAYM_GETCOLOR, TODAYCOLOR_TEXT, 0));
    SetTextColor(dc, color);
    DrawTextW(dc, notice, -1, &client, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

}  // namespace

void OnItemPaint(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window, &paint);
    if (dc != nullptr) {
        if (Shell().State().itemStarted && Shell().State().skinMissing) {
            DrawNotice(window, dc, client, kNoSkinText);
        } else if (Shell().State().itemStarted) {
            if (Shell().State().backgroundPending) {
                CaptureBackground(dc);
            }
            Shell().View().DrawItem(dc, Shell().State().paintRect);
        } else {
            DrawNotice(window, dc, client, kInitializingText);
        }
    }
    EndPaint(window, &paint);
    Shell().State().backgroundPending = false;
}
