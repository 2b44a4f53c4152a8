// SHGetFileInfo: display name, kind icon and the system image lists.
#include <cstring>
#include <mutex>

#include "platform/shell.h"
#include "platform/text.h"
#include "shell/IconStore.h"

namespace {

// The system image lists (small and large): one image per shell::FileKind, in enum order.
HIMAGELIST SystemList(bool small) {
    // The two lists are built once, on the first request from any thread, and marked system so
    // DestroyList refuses them.
    static std::once_flag once;
    static HIMAGELIST lists[2] = {nullptr, nullptr};
    std::call_once(once, [] {
        for (int i = 0; i < 2; ++i) {
            // Index 0 is the small 16-pixel list, index 1 the large 32-pixel one.
            const int size = i == 0 ? 16 : 32;
            lists[i] = imagelist_internal::IconStore::Instance().CreateList(size, size, true, true);
            // SHGetFileInfo reports static_cast<int>(kind) as the image index, so a kind missing
            // or out of order here would point that index at the wrong image.
            for (auto kind : {shell::FileKind::Other, shell::FileKind::Folder, shell::FileKind::Audio,
                              shell::FileKind::Mp3, shell::FileKind::Ogg, shell::FileKind::Wav,
                              shell::FileKind::Flac, shell::FileKind::Opus}) {
                // The temporary icon lives for one pass of the loop.
                icons::UniqueIcon icon(shell::CreateKindIcon(kind, size));
                ImageList_AddIcon(lists[i], icon.get());
            }
        }
    });
    return lists[small ? 0 : 1];
}

std::u16string_view FileName(std::u16string_view path) {
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
    const auto slash = path.find_last_of(u"\\/");
    // Both backslash and slash count as separators; a path with neither is the name itself.
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

DWORD_PTR SHGetFileInfo(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT infoSize, UINT flags) {
    // Null arguments or a short structure fail before info is touched.
    if (!path || !info || infoSize < sizeof(SHFILEINFOW)) return 0;
    // Everything not asked for reads as zero or empty.
    std::memset(info, 0, sizeof(SHFILEINFOW));

    DWORD attributes = fileAttributes;
    // Without SHGFI_USEFILEATTRIBUTES the path must exist; with it the caller's attributes are
    // used and the file is never read.
    if (!(flags & SHGFI_USEFILEATTRIBUTES)) {
        attributes = GetFileAttributesW(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    }
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::u16string_view name = FileName(path);
    const shell::FileKind kind = shell::KindOfName(name, isFolder);
    const bool small = (flags & SHGFI_SMALLICON) != 0;

    if (flags & SHGFI_DISPLAYNAME) {
        std::u16string_view display = name;
        const auto dot = display.rfind(u'.');
        // ".profile" keeps its name: a leading dot is no extension.
        if (!isFolder && dot != std::u16string_view::npos && dot > 0) display = display.substr(0, dot);
        text::Copy(info->szDisplayName, MAX_PATH, display);
    }
    if (flags & SHGFI_TYPENAME) {
        const char16_t* type = kind == shell::FileKind::Folder  ? u"Folder"
                               : kind == shell::FileKind::Other ? u"File"
                                                                : u"Audio file";
        // 80 is the capacity of szTypeName.
        text::Copy(info->szTypeName, 80, std::u16string_view(type));
    }
    if (flags & SHGFI_ATTRIBUTES) info->dwAttributes = attributes;
    // The image index is filled on every successful call, not only with SHGFI_SYSICONINDEX.
    info->iIcon = static_cast<int>(kind);
    if (flags & SHGFI_ICON) {
        // A new icon is made on each call, and the caller has to destroy it.
        info->hIcon = shell::CreateKindIcon(kind, small ? 16 : 32);
        // A failed icon fails the whole call, although the fields above are already filled.
        if (!info->hIcon) return 0;
    }
    // With SHGFI_SYSICONINDEX the result is the system list handle instead of 1.
    if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(SystemList(small));
    return 1;
}
