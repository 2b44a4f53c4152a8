// Filling TrackInfo fields: the cut to a field's 30 units, and the title a track shows when its
// tags name none (its file name without the extension).
//
// Threads: pure functions.
#pragma once

#include <string_view>

#include "decoders/common/TrackInfo.h"

// Copies text into a field, cut to 30 units, never leaving half a surrogate pair.
void CopyTrackField(std::u16string_view text, WCHAR (&field)[TRACK_FIELD_UNITS]);

// The last part of a device path (after '\' or '/') without its extension: "\Music\a.b.mp3"
// gives "a.b"; a name that is all extension (".mp3") stays whole.
std::u16string_view FileTitle(std::u16string_view path);

// When the record's title is empty, sets it to FileTitle(path).
void FillMissingTitle(std::u16string_view path, TrackInfo& info);
