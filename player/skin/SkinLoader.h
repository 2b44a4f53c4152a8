// Loading a skin file into the SkinLayout: the parse (skinfile/SkinParser) into a description,
// then the bitmap, the element images cut from it and the two fonts. UI thread only.
//
// The loader is quiet about missing properties: one that cannot be found reads as 0 (numbers)
// or empty (texts). A skin file that cannot be read or parsed is reported with a message box,
// and the previously loaded skin then stays in use; a missing or unusable bitmap is reported
// the same way (naming the file) and leaves every image empty (nothing is drawn for them).
// (tovrel-skin check lists every problem of a skin file.)
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx.h"
#include "skin/SkinLayout.h"
#include "skinfile/SkinParser.h"

// Loads skinsFolder + skinFile (device paths; the folder with its trailing backslash) into
// layout. True when the file was parsed and now fills the layout (its bitmap may still have
// failed: SkinLoaded says whether the item has something to show); false when it could not be
// read or parsed, with the previous skin's look kept. Its messages are shown once it has
// finished with the layout.
bool LoadSkin(SkinLayout& layout, std::u16string_view skinsFolder, std::u16string_view skinFile);

// A message of the loader: shown with no owner, the stop icon and the skin file's name as the
// caption.
struct SkinLoadMessage {
    std::u16string text;
    std::u16string caption;
};
using SkinLoadMessages = std::vector<SkinLoadMessage>;

// The same, but the messages are added to `messages` and not shown: a caller that loads into a
// layout of its own shows them when the skin in use is whole again (ShowSkinLoadMessages), so
// that no message box's modal loop paints a half-loaded layout.
bool LoadSkin(SkinLayout& layout, std::u16string_view skinsFolder, std::u16string_view skinFile,
              SkinLoadMessages& messages);
void ShowSkinLoadMessages(const SkinLoadMessages& messages);

// Which element images a skin provides (cut from the bitmap): "on" images of elements 0 to 6,
// "off" images of play, thumb, knob and playlist button.
bool SkinElementHasOnImage(int id);
bool SkinElementHasOffImage(int id);

// A new bitmap (the caller owns it) holding a copy of the rectangle (left, top, width,
// height) of bitmap; parts outside the bitmap are black. Null when bitmap is null or the size
// is empty or too large.
HBITMAP CropBitmap(HBITMAP bitmap, int left, int top, int width, int height);

// The font of a skin font record: height from its size in points at the screen's vertical
// resolution, normal weight, its face name (a missing face falls back to a similar sans-serif).
HFONT CreateSkinFont(const SkinFont& font);
