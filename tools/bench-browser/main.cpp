// bench-browser: the file browser on a folder of many songs. Times, best of a few rounds:
//   plain      a bare directory listing of the folder (std::filesystem), the reference;
//   read       the folder read through the device's file layer (one of the listing's passes);
//   list       both listing passes of the browser into its real folder box and file list (an
//              owner-data list that asks for the rows it shows), and the first screen drawn;
//   select-all adding the first 999 files to an empty playlist and saving it, as "Select All";
// and prints each against the plain listing. The folder is made in a scratch device root
// (on the temporary folder's file system) and removed afterwards.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ProgramInfo.h"
#include "dialogs/FileBrowserAdd.h"
#include "dialogs/FileBrowserFolder.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double BestMilliseconds(int rounds, F&& body) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        const auto start = Clock::now();
        body();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// Answers the file list's questions for the rows it shows, as the browser dialog does.
INT_PTR QuietProc(HWND, UINT message, WPARAM, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (message == WM_NOTIFY && header != nullptr && header->code == LVN_GETDISPINFOW) {
        AnswerFileRow(*reinterpret_cast<NMLVDISPINFOW*>(header));
    }
    return FALSE;
}

const DialogItemTemplate kItems[] = {
    {WC_COMBOBOXW, nullptr, 1006, CBS_DROPDOWNLIST | WS_VSCROLL, 0, 20, 137, 66, 0},
    {WC_LISTVIEWW, nullptr, 1007, LVS_SMALLICON | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 31, 136, 123, 0},
};
const DialogTemplate kTemplate = {u"Dialog", WS_POPUP | WS_VISIBLE, 0, 0, 140, 156, u"System", 8, kItems, 2,
                                  0};

}  // namespace

constexpr char kUsage[] =
    "Usage: bench-browser [--files N] [--rounds N]\n"
    "Lists a folder of N songs (default 2000) with the file browser and adds 999 of them\n"
    "to a playlist as \"Select All\" does, each against a plain directory listing.\n";

int main(int argc, char** argv) {
    if (AnswerHelpOrVersion(argc, argv, "bench-browser", kUsage)) return 0;
    int count = 2000;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--files" && i + 1 < argc) {
            count = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "bench-browser: unknown argument %s (try --help)\n", a.c_str());
            return 2;
        }
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    std::string pattern = (std::filesystem::temp_directory_path() / "bench-browser-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("bench-browser: scratch folder");
        return 1;
    }
    const std::filesystem::path root = pattern;
    const std::filesystem::path music = root / "Storage Card" / "Music";
    std::filesystem::create_directories(music);
    std::filesystem::create_directories(root / "playlists");
    for (int i = 0; i < count; ++i) {
        std::ofstream(music / ("Song " + std::to_string(100000 + i) + (i % 3 == 0 ? ".ogg" : ".mp3"))) << "x";
    }
    files::SetDeviceRoot(root);
    ui::Initialize();
    msgbox::SetPresenter([](const msgbox::Box&) { return IDOK; });

    const double plain = BestMilliseconds(rounds, [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(music)) {
            names.push_back(e.path().filename().string());
        }
        if (names.size() != std::size_t(count)) std::abort();
    });

    HWND dialog = CreateDialogIndirectParamW(nullptr, &kTemplate, nullptr, QuietProc, 0);
    HWND box = GetDlgItem(dialog, 1006);
    HWND list = GetDlgItem(dialog, 1007);
    BrowserState state;
    ResetBrowser(state);
    text::Copy(state.browserPath, kTextBufferSize, u"\\Storage Card");
    text::Copy(state.browserFolder, kTextBufferSize, u"Music");
    const double reading = BestMilliseconds(rounds, [&] {
        if (ReadBrowserFolder(state.browserPath, state.browserFolder).files.size() != std::size_t(count)) {
            std::abort();
        }
    });
    // The listing and the first screen of rows drawn.
    const double listing = BestMilliseconds(rounds, [&] {
        ListBrowserFolder(state, box, list);
        ui::RunFor(0);
    });
    const auto listed = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    // The last row reads back as the last file (the rows are asked for, not stored).
    WCHAR last[kTextBufferSize] = {};
    LVITEMW lastItem{};
    lastItem.pszText = last;
    lastItem.cchTextMax = static_cast<int>(kTextBufferSize);
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(listed - 1),
                 reinterpret_cast<LPARAM>(&lastItem));
    const int lastIndex = count - 1;
    const bool lastRight =
        std::u16string(last) == text::Utf8ToUtf16("Song " + std::to_string(100000 + lastIndex) +
                                                  (lastIndex % 3 == 0 ? ".ogg" : ".mp3"));

    std::vector<std::u16string> paths;
    for (int i = 0; i < std::min(count, 999); ++i) {
        paths.push_back(BrowserFilePath(
            state, text::Utf8ToUtf16("Song " + std::to_string(100000 + i) + (i % 3 == 0 ? ".ogg" : ".mp3"))));
    }
    auto playlist = std::make_unique<Playlist>();
    int added = 0;
    const double selectAll = BestMilliseconds(rounds, [&] {
        playlist = std::make_unique<Playlist>();
        text::Copy(playlist->filePath, kTextBufferSize, u"\\playlists\\bench.pl");
        added = AddFilesToPlaylist(*playlist, paths).added;
    });

    ui::DestroyAllWindows();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);

    std::printf("folder of %d files, best of %d rounds\n", count, rounds);
    std::printf("plain listing        %9.2f ms\n", plain);
    std::printf("folder read (device) %9.2f ms  %6.1f x plain\n", reading, reading / plain);
    std::printf(
        "browser listing      %9.2f ms  (%ld files listed, first screen drawn)  %6.1f x plain"
        " (goal: <= 2 x at 20,000)\n",
        listing, long(listed), listing / plain);
    std::printf("select all (%3d)     %9.2f ms  (%d added, one save)   %6.1f x plain\n", int(paths.size()),
                selectAll, added, selectAll / plain);
    return listed == count && lastRight && added == int(paths.size()) ? 0 : 1;
}
