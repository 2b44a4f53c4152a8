/*
 * Cuts and composes the UTF-16 texts of a TrackInfo; FillMissingTitle falls back on FileTitle's
 * cut of the path.
 */
#include "decoders/common/TrackTitle.h"

#include <algorithm>

namespace {

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

void CopyTrackText(std::u16string_view text, WCHAR* field, std::size_t size) {
    if (size == 0) return;
    std::size_t units = std::min<std::size_t>(text.size(), size - 1);
    // When the cut would fall between a high and a low surrogate, one unit fewer is kept: size 4
    // for u"ab" followed by a pair keeps "ab" alone.
    if (units > 0 && units < text.size() && IsHigh(text[units - 1]) && IsLow(text[units])) --units;
    std::copy_n(text.begin(), units, field);
    field[units] = 0;
}

std::u16string ShownTitle(const TrackInfo& info) {
    const std::u16string_view title(info.title), artist(info.artist);
    if (title.empty() || artist.empty()) return std::u16string(title);
    return std::u16string(artist) + u" - " + std::u16string(title);
}

std::u16string_view FileTitle(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos) path.remove_prefix(slash + 1);
    const std::size_t dot = path.rfind(u'.');
    // dot > 0 keeps a name whose last dot is its first character, such as ".mp3", whole.
    if (dot != std::u16string_view::npos && dot > 0) path = path.substr(0, dot);
    return path;
}

void FillMissingTitle(std::u16string_view path, TrackInfo& info) {
    if (info.title[0] == 0) CopyTrackField(FileTitle(path), info.title);
}
