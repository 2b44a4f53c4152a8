// bench-dialogs: FillPlaylistView of a full playlist (999 entries with titles, folders, icons
// and the current one selected) into the manager's list view, against a plain fill of the same
// list view with 999 two-column text rows (no images, no data, no selection), both timed in the
// same run, headless. Prints both times, their ratio and whether the fill stays under 50 ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ProgramInfo.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/imagelist.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "playlist/PlaylistView.h"

namespace {

using Clock = std::chrono::steady_clock;

// A single report-style, single-select list view; main finds it by id 1002.
const DialogItemTemplate kItems[] = {
    {WC_LISTVIEWW, u"", 1002, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 31, 136, 123, 0},
};
// Created without WS_VISIBLE; main shows it only after the columns exist.
const DialogTemplate kDialog = {u"Bench", WS_POPUP, 0, 0, 140, 156, u"System", 8, kItems, 1, 0};

// TRUE on WM_INITDIALOG, FALSE for everything else.
INT_PTR Procedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Two 200-wide columns, which PlainFill fills with title and folder.
void AddColumns(HWND list) {
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH | LVCF_TEXT;
        column.cx = 200;
        column.pszText = const_cast<LPWSTR>(i == 0 ? u"Song" : u"Path");
        SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
    }
}

// A full playlist with the middle entry current and one image per entry, all copied from one audio
// icon. For example, entry 7 gets the title "Song number 7" and the path "\Storage
// Card\Music\Album\Song number 7.mp3".
std::unique_ptr<Playlist> FullPlaylist() {
    auto playlist = std::make_unique<Playlist>();
    playlist->count = kMaxPlaylistEntries;
    playlist->current = kMaxPlaylistEntries / 2;
    playlist->imageList.reset(ImageList_Create(16, 16, ILC_MASK, 3, 0));
    // UniqueIcon frees the icon when this function returns, after every ImageList_AddIcon has used
    // it.
    icons::UniqueIcon icon(shell::CreateKindIcon(shell::FileKind::Audio, 16));
    for (int i = 0; i < kMaxPlaylistEntries; ++i) {
        PlaylistEntry& entry = playlist->entries[std::size_t(i)];
        const std::u16string title = u"Song number " + text::FormatInt(i);
        text::Copy(entry.title, kTextBufferSize, title);
        text::Copy(entry.folder, kTextBufferSize, u"\\Storage Card\\Music\\Album\\");
        text::Copy(entry.path, kTextBufferSize, u"\\Storage Card\\Music\\Album\\" + title + u".mp3");
        ImageList_AddIcon(playlist->imageList.get(), icon.get());
    }
    return playlist;
}

void PlainFill(HWND list, const Playlist& playlist) {
    // Clearing first gives every round the same empty start and row count.
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    for (int j = 0; j < playlist.count; ++j) {
        const PlaylistEntry& entry = playlist.entries[std::size_t(j)];
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = j;
        item.pszText = const_cast<LPWSTR>(entry.title);
        // Only text is set: no image, lParam or state, unlike the entries FillPlaylistView is
        // given.
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        LVITEMW folder{};
        folder.iSubItem = 1;
        folder.pszText = const_cast<LPWSTR>(entry.folder);
        // The subitem's row is passed in wParam, and its column in iSubItem.
        SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(j), reinterpret_cast<LPARAM>(&folder));
    }
}

// Best of `rounds`, in milliseconds, with the UI given its turn (layout, painting) after each.
template <typename F>
double BestMs(int rounds, F&& fill) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        fill();
        // RunFor(0) falls inside the timed span, so each round also pays for the layout and
        // painting it caused.
        ui::RunFor(0);
        // The minimum over rounds keeps the least disturbed run.
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

constexpr char kUsage[] =
    "Usage: bench-dialogs [--rounds N]\n"
    "Times filling the playlist manager's list with 999 entries (FillPlaylistView) against\n"
    "a plain two-column text fill of the same list view, best of N rounds each (headless).\n";

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "bench-dialogs", kUsage)) return 0;
    int rounds = 10;
    // Unknown arguments are skipped; a non-numeric count reads as 0 and is raised to 1.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        }
    }
    // Overwrite 0 keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ui::Initialize({});
    HWND dialog = CreateDialogIndirectParamW(nullptr, &kDialog, nullptr, Procedure, 0);
    HWND list = GetDlgItem(dialog, 1002);
    AddColumns(list);
    ShowWindow(dialog, SW_SHOW);
    const auto playlist = FullPlaylist();

    // The plain fill runs first on the same list view; both fills share one playlist and one
    // dialog.
    const double plain = BestMs(rounds, [&] { PlainFill(list, *playlist); });
    const double fill = BestMs(rounds, [&] { FillPlaylistView(*playlist, list); });
    std::printf("plain list fill (999 rows)   %8.2f ms\n", plain);
    std::printf("FillPlaylistView (999 rows)  %8.2f ms   ratio %.2f   %s (target: under 50 ms)\n", fill,
                fill / plain, fill < 50.0 ? "ok" : "SLOW");
    ui::DestroyAllWindows();
    return 0;
}
