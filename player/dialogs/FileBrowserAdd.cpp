/*
 * Adds chosen files to a playlist and words the result: AddFilesToPlaylist sorts the paths into
 * files still present and ones gone, appends the present ones in one call, and fills the counts
 * that AddedFilesMessage turns into a message.
 */
#include "dialogs/FileBrowserAdd.h"

#include "platform/files.h"
#include "platform/text.h"

namespace {

// A missing path or a folder both count as not a file.
bool IsFile(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

AddedFiles AddFilesToPlaylist(Playlist& playlist, const std::vector<std::u16string>& paths,
                              AppendedCurrent current) {
    AddedFiles result;
    // Every path counts as chosen, duplicates included.
    result.chosen = static_cast<int>(paths.size());
    std::vector<std::u16string> present;
    present.reserve(paths.size());
    for (const std::u16string& path : paths) {
        if (IsFile(path)) {
            present.push_back(path);
        } else {
            ++result.gone;
        }
    }
    result.added = AppendEntries(playlist, present, result.written, current);
    // Present files that AppendEntries did not take were refused because the playlist was full.
    result.refused = static_cast<int>(present.size()) - result.added;
    return result;
}

std::u16string AddedFilesMessage(const AddedFiles& result) {
    if (result.chosen <= 0) {
        return {};
    }
    // A failed save outranks every other outcome, so the message names it and not the gone or
    // refused counts.
    if (!result.written) {
        // The songs show in the list now but are not in the file: the next start would lose
        // them without a word.
        return text::FormatInt(result.added) +
               u" File(s) added to the list, but the playlist could not be saved: they will be gone when the "
               u"player starts again.";
    }
    if (result.added == result.chosen) {
        return text::FormatInt(result.added) + u" File(s) added to playlist successfully.";
    }
    // For example, 10 chosen, 2 gone and 5 added with 3 refused gives "5 of 10 File(s) added to
    // playlist." followed by the full-playlist and "2 file(s) no longer exist." sentences.
    std::u16string message = text::FormatInt(result.added) + u" of " + text::FormatInt(result.chosen) +
                             u" File(s) added to playlist.";
    if (result.refused > 0) {
        message +=
            u" The playlist is full: it holds at most " + text::FormatInt(kMaxPlaylistEntries) + u" songs.";
    }
    if (result.gone > 0) {
        message += u" " + text::FormatInt(result.gone) + u" file(s) no longer exist.";
    }
    return message;
}
