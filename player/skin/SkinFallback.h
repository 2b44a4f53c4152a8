// Whether a skin load gave the item something to show, and the skin the start-up falls back to
// when the one named in the settings does not load. UI thread only.
#pragma once

#include <string_view>

#include "skin/SkinLayout.h"
#include "skin/SkinLoader.h"

// True when the last LoadSkin into layout passed the XML stage and the skin has a non-empty
// background and its bitmap (otherwise the item would be invisible or blank).
bool SkinLoaded(const SkinLayout& layout);

// Loads the first skin of skinsFolder in name order, other than `failed`, for which SkinLoaded
// holds. Candidates that do not parse are passed over without a message (the failed skin has
// its own); the loader's other messages are added to `messages`. Returns false when none loads;
// the layout is then empty: no images, every rectangle empty, so the item has height 0.
bool LoadFallbackSkin(SkinLayout& layout, std::u16string_view skinsFolder, std::u16string_view failed,
                      SkinLoadMessages& messages);

// Empties the layout of everything a skin load stores (names, images, rectangles, fonts).
void ClearSkin(SkinLayout& layout);
