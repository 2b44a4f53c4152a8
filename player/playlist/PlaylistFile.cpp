#include "playlist/PlaylistFile.h"

#include <string_view>

#include "lists/PlaylistText.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

// Fills title and folder of an available entry from the shell, and gives the entry its icon.
void Describe(Playlist& playlist, std::int32_t index, bool available) {
    PlaylistEntry& entry = playlist.entries[static_cast<std::size_t>(index)];
    if (available) {
        SHFILEINFOW info{};
        // The entry was just found to be a readable file: the shell need not look at it again.
        if (SHGetFileInfo(entry.path, FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                          SHGFI_ICON | SHGFI_DISPLAYNAME | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES)) {
            icons::UniqueIcon icon(info.hIcon);
            text::Copy(entry.title, kTextBufferSize, std::u16string_view(info.szDisplayName));
            // The folder is the path up to its last backslash; with none, it keeps its blank.
            const std::u16string_view path(entry.path);
            const auto slash = path.rfind(u'\\');
            if (slash != std::u16string_view::npos)
                text::Copy(entry.folder, kTextBufferSize, path.substr(0, slash + 1));
            ImageList_AddIcon(playlist.imageList.get(), icon.get());
        }
    } else {
        ImageList_AddIcon(playlist.imageList.get(), playlist.unavailableIcon);
    }
    // Whatever failed above, icon i stays the icon of entry i: pad with a blank image.
    if (ImageList_GetImageCount(playlist.imageList.get()) < index + 1) {
        ImageList_SetImageCount(playlist.imageList.get(), static_cast<UINT>(index + 1));
    }
}

}  // namespace

bool ReadPlaylist(Playlist& playlist, const WCHAR* path) {
    // Songs share their album folders: each folder is looked up once for the whole read.
    const files::FolderLookupBatch folders;
    playlist.imageList.reset(ImageList_Create(16, 16, ILC_MASK, 3, 0));
    return ReadPlaylistContents(
        playlist, path, [&](std::int32_t index, bool available) { Describe(playlist, index, available); });
}

std::string PlaylistFileBytes(const Playlist& playlist) { return PlaylistContentsBytes(playlist); }

bool WritePlaylistTo(const Playlist& playlist, const WCHAR* path) {
    return WritePlaylistContentsTo(playlist, path);
}

bool WritePlaylist(const Playlist& playlist) { return WritePlaylistContentsTo(playlist, playlist.filePath); }
