#include "dialogs/Dialogs.h"
#include "platform/text.h"
#include "resources/Resources.h"

void DrawDialogHeading(HDC dc, LPCWSTR text, RECT rect) {
    // The device draws these in its bold system face at 8 points; Liberation Sans has the
    // narrow metrics of that face, so the heading fits its rectangle as there.
    LOGFONTW face{};
    face.lfHeight = -12;
    face.lfWeight = 700;
    text::Copy(face.lfFaceName, LF_FACESIZE, u"Liberation Sans");
    gfx::UniqueFont font(CreateFontIndirectW(&face));
    gfx::Selection selected(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &rect, DT_SINGLELINE);
}

void DrawDialogLogo(HDC dc) {
    gfx::UniqueBitmap logo = resources::Bitmap(IDB_LOGO);
    TransparentImage(dc, 200, 3, 32, 30, logo.get(), 0, 0, 32, 30, RGB(255, 255, 255));
}
