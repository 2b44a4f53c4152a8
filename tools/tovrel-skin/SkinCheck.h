// A full check of a skin file for skin authors (tovrel-skin check): every element or property
// that is missing, unparsable or duplicated, every image rectangle outside the bitmap, a
// missing or unreadable bitmap, and a level bar outside the level area (level updates repaint
// only that area), each with its place in the file. The loader itself never
// reports these. UI thread (it loads the bitmap through the drawing layer).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct SkinProblem {
    int line = 0;         // from 1; 0 when the problem has no place in the file
    int column = 0;       // from 1, in characters
    std::string message;  // UTF-8
};

// Checks skinsFolder + skinFile (device paths). An empty result means the skin is complete.
std::vector<SkinProblem> CheckSkin(std::u16string_view skinsFolder, std::u16string_view skinFile);
