// Writes two large playlists to one file in turns until it is killed.
// Usage: playlist_write_helper HOST_ROOT DEVICE_PATH ENTRIES
// Writes "w" to standard output as each write starts, so that a test can aim its kill.
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "WriterVariants.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "playlist/PlaylistFile.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    files::SetDeviceRoot(argv[1]);
    msgbox::SetPresenter([](const msgbox::Box&) { return IDOK; });
    const std::u16string path = text::Utf8ToUtf16(argv[2]);
    const int entries = std::atoi(argv[3]);
    auto playlists = std::make_unique<Playlist[]>(2);
    playlist_test::FillVariant(playlists[0], 0, entries);
    playlist_test::FillVariant(playlists[1], 1, entries);
    for (int turn = 1;; turn ^= 1) {
        if (write(STDOUT_FILENO, "w", 1) != 1) return 3;
        if (!WritePlaylistTo(playlists[static_cast<std::size_t>(turn)], path.c_str())) return 4;
    }
}
