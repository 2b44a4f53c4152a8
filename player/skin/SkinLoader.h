// Loading a skin file into the SkinLayout: the XML stage, the bitmap, the element images cut
// from it and the two fonts. UI thread only.
//
// The loader is quiet about missing parts: a property that cannot be found reads as 0 (numbers)
// or empty (texts), a missing or unreadable bitmap leaves every image empty
// (nothing is drawn for them). Only a skin file that cannot be parsed is reported, with a
// message box; the previously loaded skin then stays in use. (tovrel-skin check lists every
// problem of a skin file.)
#pragma once

#include <string_view>

#include "platform/gfx.h"
#include "skin/SkinLayout.h"

// Loads skinsFolder + skinFile (device paths; the folder with its trailing backslash) into
// layout. Always returns true.
bool LoadSkin(SkinLayout& layout, std::u16string_view skinsFolder, std::u16string_view skinFile);

// Copies the text of property `property` of the first element `element` whose "id" attribute
// is exactly the decimal form of id into buffer (count units, always terminated, cut to fit).
// Leaves the buffer unchanged when the element or the property is not found. The property is
// the first element of that name after the skin element in document order (normally its own
// child), and its value is its first child's text.
void ReadSkinProperty(const CdomImplementation& dom, std::u16string_view element, int id,
                      std::u16string_view property, WCHAR* buffer, std::size_t count);

// Which element images a skin provides (cut from the bitmap): "on" images of elements 0 to 6,
// "off" images of play, thumb, knob and playlist button.
bool SkinElementHasOnImage(int id);
bool SkinElementHasOffImage(int id);

// Decimal number of a property text: optional white space and sign, then digits (anything
// after them ignored); any other text gives 0. Saturates at the 32-bit limits.
LONG ParseSkinNumber(std::u16string_view text);

// A new bitmap (the caller owns it) holding a copy of the rectangle (left, top, width,
// height) of bitmap; parts outside the bitmap are black. Null when bitmap is null or the size
// is empty or too large.
HBITMAP CropBitmap(HBITMAP bitmap, int left, int top, int width, int height);

// The font of a skin font record: height from its size in points at the screen's vertical
// resolution, normal weight, its face name (a missing face falls back to a similar sans-serif).
HFONT CreateSkinFont(const SkinFont& font);
