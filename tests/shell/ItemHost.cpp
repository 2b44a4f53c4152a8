/*
 * Builds a temporary device root holding a player folder with the test skin, copies of the given
 * songs and a playlist of them, then registers the item, loads the player library and creates its
 * item window on a screen window. Tests drive the item through Query, Tap and Drag and read back
 * its pixels and its status export. The destructor destroys both windows, pumps messages once
 * more, unloads the library, then removes the registry key and the folder. CapturePerTrack
 * subclasses the item window so that each end-of-track message points the file backend at a new
 * file. ReadWav and DecodeWithEngine produce the PCM that such captures are compared against.
 */
#include "ItemHost.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "TestSkin.h"
#include "engine/PlayerEngine.h"
#include "lists/PlayerFolder.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/wave.h"

namespace shelltest {
namespace {

// The screen: the home screen's watermark is a plain colour, the text colour a fixed one.
LRESULT ScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // Fills whatever rectangle the item asks for with kWatermark, so item pixels left
        // unpainted over an erase show a known colour; returning TRUE reports that the watermark
        // was drawn.
        case TODAYM_DRAWWATERMARK: {
            auto* info = reinterpret_cast<TODAYDRAWWATERMARKINFO*>(lParam);
            gfx::UniqueBrush brush(CreateSolidBrush(kWatermark));
            FillRect(info->hdc, &info->rc, brush.get());
            return TRUE;
        }
        case TODAYM_GETCOLOR:
            // Only the text colour request gets kTodayText; every other colour index is answered
            // with black.
            return wParam == TODAYCOLOR_TEXT ? LRESULT(kTodayText) : LRESULT(RGB(0, 0, 0));
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Per-track capture: the host stand-in sees the engine's end-of-track message before the item
// does and points the file backend at the next file, so the track the item then opens records
// into a file of its own.
WNDPROC g_itemProc = nullptr;
std::filesystem::path g_captureFolder;
int g_captureIndex = 0;

void CaptureNextOpen() {
    // The index is post-incremented, so the first call targets track0.wav, the next track1.wav,
    // and so on; each call replaces the backend target for the next open only.
    const auto file = g_captureFolder / ("track" + std::to_string(g_captureIndex++) + ".wav");
    wave::SetBackend("file:" + file.string());
}

LRESULT CaptureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // This runs before the item's own procedure sees the message, so the backend already names the
    // next file when the item opens its next track.
    if (message == ENGINE_MSG_STATE && wParam == 0) {
        CaptureNextOpen();
    }
    // Every message, this one included, goes on to the item's original procedure saved in
    // g_itemProc.
    return CallWindowProcW(g_itemProc, window, message, wParam, lParam);
}

std::filesystem::path NewRoot() {
    static int serial = 0;
    auto root = std::filesystem::temp_directory_path() /
                ("tovrel-shell-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    return root;
}

void WriteLatin1Lines(const std::filesystem::path& path, const std::vector<std::u16string>& lines) {
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            bytes += "\r\n";
        }
        for (char16_t c : lines[i]) {
            bytes += char(c & 0xFF);
        }
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

std::vector<std::filesystem::path> DemoTracks() {
    const std::filesystem::path audio = std::filesystem::path(TOVREL_SOURCE_DIR) / "data" / "audio";
    return {audio / "Morning Chords.mp3", audio / "Little Melody.ogg", audio / "Bell Tones.wav"};
}

std::filesystem::path PluginPath() {
    return std::filesystem::path(TOVREL_BIN_DIR) / ".." / "lib" / "libTovrelPlayer.so";
}

ItemHost::ItemHost(const std::vector<std::filesystem::path>& songs,
                   const std::vector<std::u16string>& extraEntries)
    : root_(NewRoot()) {
    files::SetDeviceRoot(root_);
    const auto folder = root_ / "player";
    WriteTestSkin(folder / "skins");
    std::filesystem::create_directories(folder / "playlists");
    std::filesystem::create_directories(folder / "audio");
    std::vector<std::u16string> playlist = {u"0"};
    for (const auto& song : songs) {
        // copy_file with default options fails with an exception if the target exists, so two
        // songs with the same file name cannot both be passed.
        std::filesystem::copy_file(song, folder / "audio" / song.filename());
        // Entries are device paths, e.g. \player\audio\Bell Tones.wav, with the host file name
        // converted from UTF-8.
        playlist.push_back(playerFolder() + u"audio\\" + text::Utf8ToUtf16(song.filename().string()));
    }
    playlist.insert(playlist.end(), extraEntries.begin(), extraEntries.end());
    WriteLatin1Lines(folder / "playlists" / "default.pl", playlist);
    // The config file lists the playlist and the skin file written above, one per line.
    WriteLatin1Lines(folder / "playlists" / "config", {u"default.pl", u"test.xml"});
    // What the host registers: the library's device path inside the player folder.
    registry::SetString(HKEY_LOCAL_MACHINE, kPlayerItemKey, kPlayerItemValue,
                        playerFolder() + u"libTovrelPlayer.so");

    ui::Initialize({});
    // Manual-reset event created already signalled, so anything that waits on this name sees it
    // set at once.
    readyEvent_ = CreateEventW(nullptr, TRUE, TRUE, u"SYSTEM/ShellAPIReady");

    // RTLD_NOW resolves every symbol at load so a missing one fails here; RTLD_LOCAL keeps the
    // plug-in's symbols out of the global namespace.
    library_ = dlopen(PluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        // ADD_FAILURE is non-fatal: the constructor returns early with item_ still null, and the
        // test goes on.
        ADD_FAILURE() << "cannot load the player: " << dlerror();
        return;
    }
    auto initialize = reinterpret_cast<InitializeCustomItemFunction>(dlsym(library_, "InitializeCustomItem"));
    press_ = reinterpret_cast<TodayItemPressFunction>(dlsym(library_, kTodayItemPressName));
    status_ = reinterpret_cast<TodayItemGetStatusFunction>(dlsym(library_, kTodayItemGetStatusName));
    if (initialize == nullptr || press_ == nullptr || status_ == nullptr) {
        ADD_FAILURE() << "the player lacks an export";
        return;
    }

    // A window class can be registered once per process, so later hosts reuse the first
    // registration.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW screenClass{};
        screenClass.lpfnWndProc = ScreenProc;
        screenClass.lpszClassName = u"TestTodayScreen";
        registered = RegisterClassW(&screenClass) != 0;
    }
    // In the work area, below the title bar, where the home screen puts its window.
    const RECT work = ui::WorkArea();
    screen_ =
        CreateWindowExW(0, u"TestTodayScreen", u"", WS_VISIBLE, work.left, work.top, work.right - work.left,
                        work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
    record_.type = tlitCustom;
    record_.fEnabled = TRUE;
    text::Copy(record_.szName, 32, u"Tovrel Player");
    // hwndCustom can only be filled in once initialize has created and returned the item window.
    item_ = initialize(&record_, screen_);
    record_.hwndCustom = item_;
}

ItemHost::~ItemHost() {
    // IsWindow guards against the item having already destroyed its own window.
    if (item_ != nullptr && IsWindow(item_)) {
        DestroyWindow(item_);
    }
    if (screen_ != nullptr) {
        DestroyWindow(screen_);
    }
    // Pumps the messages the destruction queued while the library's code is still loaded to handle
    // them.
    Run(0);
    if (library_ != nullptr) {
        dlclose(library_);
    }
    if (readyEvent_ != nullptr) {
        CloseHandle(readyEvent_);
    }
    registry::DeleteKey(HKEY_LOCAL_MACHINE, kPlayerItemKey);
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::filesystem::remove_all(root_, ignored);
}

bool ItemHost::Query() {
    // The record goes by address in wParam, so the item can update cyp in it; a nonzero reply asks
    // for a refresh.
    const bool refresh = SendMessageW(item_, WM_TODAYCUSTOM_QUERYREFRESHCACHE, WPARAM(&record_), 0) != 0;
    if (refresh) {
        // Width is fixed at 240; MoveWindow does not repaint, then InvalidateRect with erase and
        // UpdateWindow repaint at once so the watermark is drawn under the item.
        MoveWindow(item_, 0, 0, 240, int(record_.cyp), FALSE);
        InvalidateRect(item_, nullptr, TRUE);
        UpdateWindow(item_);
    }
    return refresh;
}

void ItemHost::Start() {
    // Three queries with a 10 ms message pump after each one.
    for (int i = 0; i < 3; ++i) {
        Query();
        Run(10);
    }
}

void ItemHost::Tap(int x, int y) {
    // WORD casts keep the low 16 bits, so a negative coordinate such as -30 is sent as 0xFFE2.
    SendMessageW(item_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(x), WORD(y)));
    SendMessageW(item_, WM_LBUTTONUP, 0, MAKELPARAM(WORD(x), WORD(y)));
    // Paints whatever the tap invalidated, so pixel reads right after see the new frame.
    UpdateWindow(item_);
}

void ItemHost::Drag(int fromX, int fromY, int toX) {
    SendMessageW(item_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(fromX), WORD(fromY)));
    UpdateWindow(item_);
    // Drags are horizontal only: the move and the release both keep fromY.
    SendMessageW(item_, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(WORD(toX), WORD(fromY)));
    UpdateWindow(item_);
    SendMessageW(item_, WM_LBUTTONUP, 0, MAKELPARAM(WORD(toX), WORD(fromY)));
    UpdateWindow(item_);
}

void ItemHost::Run(int milliseconds) { ui::RunFor(milliseconds); }

void* ItemHost::Export(const char* name) const { return dlsym(library_, name); }

TodayItemStatus ItemHost::Status() const {
    // Zero-initialised, so a missing status export yields an all-zero status.
    TodayItemStatus status{};
    if (status_ != nullptr) {
        status_(item_, &status);
    }
    return status;
}

COLORREF ItemHost::Pixel(int x, int y) const { return ui::WindowPixel(item_, x, y); }

bool ItemHost::AreaHas(const RECT& r, COLORREF color) const {
    // Scans row by row and stops at the first match; an empty or inverted rectangle gives false.
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (Pixel(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

std::vector<COLORREF> ItemHost::Area(const RECT& r) const {
    std::vector<COLORREF> pixels;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            pixels.push_back(Pixel(x, y));
        }
    }
    return pixels;
}

int ItemHost::FirstOnRow(int y, int fromX, int toX, COLORREF color) const {
    // Scans the half-open range [fromX, toX); -1 when no pixel there matches.
    for (int x = fromX; x < toX; ++x) {
        if (Pixel(x, y) == color) {
            return x;
        }
    }
    return -1;
}

void ItemHost::CapturePerTrack(const std::filesystem::path& folder) {
    g_captureFolder = folder;
    g_captureIndex = 0;
    // The first capture file is named at once, so the track opened next records into track0.wav.
    CaptureNextOpen();
    // The original procedure is saved before replacement because CaptureProc forwards to it; the
    // globals allow one captured item at a time.
    g_itemProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(item_, GWL_WNDPROC));
    SetWindowLongPtrW(item_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CaptureProc));
}

Pcm ReadWav(const std::filesystem::path& path) {
    Pcm pcm;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 44 bytes is the canonical header; a shorter file gives a Pcm with channels and rate 0 and no
    // samples.
    if (bytes.size() < 44) {
        return pcm;
    }
    // Reads a little-endian 16-bit value at a byte offset.
    auto u16 = [&](std::size_t at) {
        return unsigned(std::uint8_t(bytes[at])) | unsigned(std::uint8_t(bytes[at + 1])) << 8;
    };
    // Fixed offsets assume the canonical layout, with channels at 22, the rate as two halves at 24
    // and 26, and data from byte 44.
    pcm.channels = int(u16(22));
    pcm.rate = int(u16(24) | u16(26) << 16);
    // An odd trailing byte is dropped: 1045 bytes leave 1001 data bytes, i.e. 500 samples.
    pcm.samples.resize((bytes.size() - 44) / 2);
    // The bytes are copied as they are, so samples are taken in host byte order.
    std::memcpy(pcm.samples.data(), bytes.data() + 44, pcm.samples.size() * 2);
    return pcm;
}

Pcm DecodeWithEngine(const std::filesystem::path& song, const std::filesystem::path& scratchFolder) {
    const auto capture = scratchFolder / ("reference-" + song.filename().string() + ".wav");
    // The backend is set before the engine opens, so its output goes to this file.
    wave::SetBackend("file:" + capture.string());
    waveOutSetVolume(nullptr, 0xFFFF);  // the level outlives the player's devices
    std::u16string devicePath;
    EXPECT_TRUE(files::ToDevicePath(song, devicePath)) << song;
    {
        PlayerEngine engine;
        EXPECT_TRUE(engine.Open(devicePath.c_str())) << song;
        EXPECT_TRUE(engine.Play()) << song;
        // Polls every 5 ms and gives up after 20000 ms of waiting, then closes regardless.
        for (int waited = 0; engine.GetState() != PlayState::Stopped && waited < 20000; waited += 5) {
            Sleep(5);
        }
        engine.Close();
    }
    return ReadWav(capture);
}

}  // namespace shelltest
