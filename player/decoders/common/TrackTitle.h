// Filling TrackInfo fields: the cut to a field's size, the title a track shows when its tags
// name none (its file name without the extension), and the line the skin scrolls.
//
// Threads: pure functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "decoders/common/TrackInfo.h"

// Copies text into a field of `units` units (terminator included), cut to fit, never leaving
// half a surrogate pair.
void CopyTrackText(std::u16string_view text, WCHAR* field, std::size_t units);
template <std::size_t N>
void CopyTrackField(std::u16string_view text, WCHAR (&field)[N]) {
    CopyTrackText(text, field, N);
}

// What the skin shows of a track: "Artist - Title" when the tags give both, else the title.
std::u16string ShownTitle(const TrackInfo& info);

// The last part of a device path (after '\' or '/') without its extension: "\Music\a.b.mp3"
// gives "a.b"; a name that is all extension (".mp3") stays whole.
std::u16string_view FileTitle(std::u16string_view path);

// When the record's title is empty, sets it to FileTitle(path).
void FillMissingTitle(std::u16string_view path, TrackInfo& info);
