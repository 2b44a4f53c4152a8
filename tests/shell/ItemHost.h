// A stand-in for the home screen, as the item tests need it: a device root with a player folder
// (the test skin, a playlist, its songs), the item's registration, the player library loaded
// with dlopen, a screen window that paints its watermark and answers the colour request, and
// the refresh queries and taps that the host sends.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/today.h"
#include "shell/ItemAutomation.h"

namespace shelltest {

constexpr COLORREF kWatermark = RGB(10, 60, 20);
constexpr COLORREF kTodayText = RGB(230, 230, 90);

// The demo tracks of data/audio: an MP3, an Ogg Vorbis and a WAV file.
std::vector<std::filesystem::path> DemoTracks();

// Host path of the plug-in library built beside the tests.
std::filesystem::path PluginPath();

class ItemHost {
public:
    // songs are copied into the player folder's "audio" folder and listed in default.pl in
    // this order; extra entries (device paths) follow them as they are.
    explicit ItemHost(const std::vector<std::filesystem::path>& songs,
                      const std::vector<std::u16string>& extraEntries = {});
    ~ItemHost();
    ItemHost(const ItemHost&) = delete;
    ItemHost& operator=(const ItemHost&) = delete;

    // One refresh query as the host sends it; a true answer resizes the item to cyp and
    // repaints it (erasing, so the watermark is painted).
    bool Query();
    // Queries until the item has run its start-up (three queries), pumping between them.
    void Start();
    // A tap (pen down and up) or a drag in item coordinates, as the host routes the stylus.
    void Tap(int x, int y);
    void Tap(const RECT& r) { Tap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    void Drag(int fromX, int fromY, int toX);
    // Runs the UI thread's messages (timers, engine messages, painting) for a while.
    void Run(int milliseconds);
    // Runs until the predicate holds or the time is up; false on time-out.
    template <typename Predicate>
    bool RunUntil(Predicate done, int timeoutMs) {
        for (int waited = 0; !done(); waited += 10) {
            if (waited >= timeoutMs) {
                return false;
            }
            Run(10);
        }
        return true;
    }

    TodayItemStatus Status() const;
    // A pixel of the item as the screen shows it.
    COLORREF Pixel(int x, int y) const;
    // Whether any pixel of the rectangle (item coordinates) has the colour.
    bool AreaHas(const RECT& r, COLORREF color) const;
    // Pixels of the rectangle, row by row (to compare two frames).
    std::vector<COLORREF> Area(const RECT& r) const;
    // The left edge of the first run of a colour on one row, or -1.
    int FirstOnRow(int y, int fromX, int toX, COLORREF color) const;

    // From the next track on, each output device the player opens records into its own file
    // folder/trackN.wav, N counting from 0 (the file backend recreates its file per open).
    void CapturePerTrack(const std::filesystem::path& folder);

    HWND item() const { return item_; }
    // A function the plug-in exports (its own copy of the player, not the tests').
    void* Export(const char* name) const;
    HWND screen() const { return screen_; }
    TODAYLISTITEM& record() { return record_; }
    const std::filesystem::path& root() const { return root_; }
    // The device path of the player folder, with its trailing backslash.
    std::u16string playerFolder() const { return u"\\player\\"; }

private:
    std::filesystem::path root_;
    void* library_ = nullptr;
    HWND screen_ = nullptr;
    HWND item_ = nullptr;
    TODAYLISTITEM record_{};
    HANDLE readyEvent_ = nullptr;
    TodayItemPressFunction press_ = nullptr;
    TodayItemGetStatusFunction status_ = nullptr;
};

// PCM samples of a 16-bit WAV file (what the file backend writes); empty when unreadable.
struct Pcm {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;
};
Pcm ReadWav(const std::filesystem::path& path);
// What the engine plays for a file, decoded by an engine of its own onto the file backend.
Pcm DecodeWithEngine(const std::filesystem::path& song, const std::filesystem::path& scratchFolder);

}  // namespace shelltest
