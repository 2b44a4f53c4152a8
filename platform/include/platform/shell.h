// The shell's file information: display names and small icons of files and folders, as the
// file browser and the playlist show them. Display name: the file name without its extension
// ("song" for "\My Documents\song.mp3"); a folder's display name is its name. Icons: one per
// kind of file (MP3, Ogg Vorbis, WAV, other audio, folder, other), 16 x 16 small or 32 x 32
// large, drawn by the platform.
//
// Thread-safe; any thread may call.
#pragma once

#include "platform/files.h"
#include "platform/imagelist.h"
#include "platform/types.h"

struct SHFILEINFOW {
    HICON hIcon;         // SHGFI_ICON: a new icon that the caller destroys (DestroyIcon)
    int iIcon;           // SHGFI_SYSICONINDEX: index in the system image list
    DWORD dwAttributes;  // SHGFI_ATTRIBUTES: the file's attributes
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
};
using SHFILEINFO = SHFILEINFOW;

constexpr UINT SHGFI_LARGEICON = 0x0000;
constexpr UINT SHGFI_SMALLICON = 0x0001;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x0010;
constexpr UINT SHGFI_ICON = 0x0100;
constexpr UINT SHGFI_DISPLAYNAME = 0x0200;
constexpr UINT SHGFI_TYPENAME = 0x0400;
constexpr UINT SHGFI_ATTRIBUTES = 0x0800;
constexpr UINT SHGFI_SYSICONINDEX = 0x4000;

// Fills info for the file or folder at a device path. The path must exist unless
// SHGFI_USEFILEATTRIBUTES is given (then fileAttributes says whether it is a folder).
// Returns 0 on failure (info then holds zeros); on success nonzero, and with
// SHGFI_SYSICONINDEX the system image list's handle (never destroy it).
DWORD_PTR SHGetFileInfo(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags);
inline DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize,
                                UINT flags) {
    return SHGetFileInfo(path, fileAttributes, info, infoSize, flags);
}

namespace shell {

// The kinds of file the shell draws an icon for: each format the player plays has its own
// (Ogg as .ogg or .oga); other audio (wma, aac, m4a) shares one.
enum class FileKind { Other = 0, Folder = 1, Audio = 2, Mp3 = 3, Ogg = 4, Wav = 5, Flac = 6, Opus = 7 };

// The kind of a file name by its extension, without regard to case.
FileKind KindOfName(std::u16string_view name, bool isFolder);
// A new icon of the kind (owned by the caller); size 16 or 32.
HICON CreateKindIcon(FileKind kind, int size);

}  // namespace shell
