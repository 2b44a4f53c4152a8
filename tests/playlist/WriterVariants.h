// The two playlists the interrupted-write test alternates between: large enough that a write
// takes a while, different in every entry so that any mix of the two is caught.
#pragma once

#include <string>

#include "platform/text.h"
#include "playlist/Playlist.h"

namespace playlist_test {

inline void FillVariant(Playlist& playlist, int variant, int entries) {
    playlist.count = entries;
    playlist.current = variant;
    const std::u16string padding(200, variant == 0 ? u'a' : u'b');
    for (int i = 0; i < entries; ++i) {
        const std::u16string path = u"\\Music\\" + padding + u"\\" + text::FormatInt(i) + u".mp3";
        text::Copy(playlist.entries[static_cast<std::size_t>(i)].path, kTextBufferSize, path);
    }
}

}  // namespace playlist_test
