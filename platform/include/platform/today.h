// The home screen ("Today") and its items: the record the host keeps for each item, the
// messages the host sends to an item window, and the requests an item sends to the host.
// An item library exports
//     extern "C" HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent);
// which creates the item window as a child of parent (the host's screen window) and returns
// it, or null. Everything runs on the host's UI thread.
//
// This header is the whole contract between a host and its items: a host includes nothing of
// an item's own code.
#pragma once

#include "platform/files.h"
#include "platform/gfx.h"
#include "platform/ui.h"

enum TODAYLISTITEMTYPE { tlitOwnerInfo = 0, tlitAppointments, tlitMail, tlitTasks, tlitCustom, tlitNil };

struct TODAYLISTITEM {
    WCHAR szName[32];
    TODAYLISTITEMTYPE type;
    DWORD dwOrder;
    DWORD cyp;  // the item's height in pixels; written by the item, read by the host
    BOOL fEnabled;
    BOOL fOptions;
    DWORD grflags;  // the item's own use
    WCHAR szDLLPath[MAX_PATH];
    void* hinstDLL;
    HWND hwndCustom;
    BOOL fSizeOnDraw;
    BYTE* prgbCachedData;
    DWORD cbCachedData;
};

// Host -> item. QUERYREFRESHCACHE: wParam is the TODAYLISTITEM*; a TRUE answer makes the host
// take the height from cyp and redraw the item. CLEARCACHE: wParam is the TODAYLISTITEM*.
// RECEIVEDSELECTION / USERNAVIGATION: wParam is the key; answer TRUE when the item handled it
// (USERNAVIGATION FALSE moves the selection on). ACTION: the action key on a selected item.
constexpr UINT WM_TODAYCUSTOM_CLEARCACHE = WM_USER + 242;         // 0x4F2
constexpr UINT WM_TODAYCUSTOM_QUERYREFRESHCACHE = WM_USER + 243;  // 0x4F3
constexpr UINT WM_TODAYCUSTOM_RECEIVEDSELECTION = WM_USER + 244;  // 0x4F4
constexpr UINT WM_TODAYCUSTOM_LOSTSELECTION = WM_USER + 245;      // 0x4F5
constexpr UINT WM_TODAYCUSTOM_USERNAVIGATION = WM_USER + 246;     // 0x4F6
constexpr UINT WM_TODAYCUSTOM_ACTION = WM_USER + 247;             // 0x4F7

// Item -> host (sent to the item's parent).
// GETCOLOR: wParam a TODAYCOLOR_ index; answer the COLORREF.
// DRAWWATERMARK: lParam a TODAYDRAWWATERMARKINFO*; the host paints its background for the
// item's rectangle into hdc. Answer TRUE.
constexpr UINT TODAYM_GETCOLOR = WM_USER + 100;       // 0x464
constexpr UINT TODAYM_DRAWWATERMARK = WM_USER + 101;  // 0x465
constexpr UINT TODAYM_TOOKSELECTION = WM_USER + 102;  // 0x466: the item took the selection by a tap

constexpr WPARAM TODAYCOLOR_TEXT = 0x10000004;
constexpr WPARAM TODAYCOLOR_HIGHLIGHT = 0x10000022;
constexpr WPARAM TODAYCOLOR_HIGHLIGHTEDTEXT = 0x10000023;

struct TODAYDRAWWATERMARKINFO {
    HDC hdc;
    RECT rc;    // in the item's client coordinates
    HWND hwnd;  // the item window
};

using InitializeCustomItemFunction = HWND (*)(TODAYLISTITEM* item, HWND parent);

// The host registers each item under this key (one subkey per item name); its string value
// "DLL" is the library's full device path.
inline constexpr const WCHAR* kTodayItemsKey = u"SOFTWARE\\Microsoft\\Today\\Items";
inline constexpr const WCHAR* kTodayItemLibraryValue = u"DLL";
// A manual-reset named event the host signals once every item is loaded; items answer no
// refresh query before it is set.
inline constexpr const WCHAR* kShellReadyEventName = u"SYSTEM/ShellAPIReady";

// ---- Optional automation ----------------------------------------------------------------
// For a host that runs with nobody at the screen (headless runs, benchmarks) or that offers
// the desktop's media controls. The host looks the functions up by name (dlsym); a library
// without TodayItemAutomationVersion is not automated, and one whose version differs from
// kTodayAutomationVersion is refused: the records below change with the version.
//
// Every function is called on the host's UI thread, between messages, with the item window
// the library created, or null for "the item of this library". None may be called from inside
// a listener.
inline constexpr int kTodayAutomationVersion = 3;

struct TodayItemStatus {
    int playState;      // 0 stopped, 1 playing, 2 paused
    int entry;          // index of the current playlist entry, -1 when there is none
    int entryCount;     // entries in the current playlist
    int elapsedMs;      // playing time of the current track
    int durationMs;     // length of the current track (0 while stopped)
    int volume;         // 0..100, as the volume control shows it
    int trackNumber;    // counts track starts since the item was made (identifies a track)
    WCHAR title[260];   // what plays: the track's title, else the entry's display name
    WCHAR artist[256];  // from the track's tags, empty when it has none or nothing plays
    WCHAR album[256];
    WCHAR path[260];  // the current entry's path (device path)
};

enum TodayItemEventKind {
    // A track has started; the event's status is taken at that moment.
    TodayItemTrackStarted = 1,
    // A track ended and nothing follows: the playlist's end, or nothing further playable.
    TodayItemPlaylistEnded = 2,
};

struct TodayItemEvent {
    int kind;  // TodayItemEventKind
    TodayItemStatus status;
};

// Called synchronously, on the UI thread, from inside the item's own handling. A listener must
// only record the event: it must not call into the item or run a message loop.
using TodayItemListener = void (*)(void* context, const TodayItemEvent* event);

// The interface version the library implements.
extern "C" int TodayItemAutomationVersion();
// Presses a control of the item as a tap in its middle would: "play", "stop", "pause",
// "previous", "next", "playlist" (the item's list of songs). False for an unknown name, a control the item
// does not show, or an item that has not started yet.
extern "C" BOOL TodayItemPress(HWND item, const char* control);
// Fills status; false when the window is not this library's item.
extern "C" BOOL TodayItemGetStatus(HWND item, TodayItemStatus* status);
// Installs the one listener (null removes it). False when the window is not this library's.
extern "C" BOOL TodayItemSetListener(HWND item, TodayItemListener listener, void* context);
// Seeks the current track as a drag of the position control to `ms` would. False while
// nothing plays or when the item has not started.
extern "C" BOOL TodayItemSeek(HWND item, int ms);
// Sets the volume as turning the volume control to `level` (clamped to 0..100) would.
extern "C" BOOL TodayItemSetVolume(HWND item, int level);

// Optional in version 2 (looked up by name; an item without it cannot be given files): appends
// songs to the item's current playlist as its own file browser adds them (its limit, its
// message when the playlist is full, one save). Each location is an absolute host path or a
// "file://" URI (UTF-8) of a file, a folder (walked) or an M3U, M3U8 or PLS playlist. The first
// song appended becomes current and plays. Whatever is left out is reported, one line each
// ("WHAT: why", UTF-8), to `report` during the call (null: not reported). Returns how many
// songs were appended, or -1 when the window is not this library's item or it has not started.
using TodayItemReport = void (*)(void* context, const char* line);
extern "C" int TodayItemOpen(HWND item, const char* const* locations, int count, TodayItemReport report,
                             void* context);

using TodayItemAutomationVersionFunction = int (*)();
using TodayItemPressFunction = BOOL (*)(HWND item, const char* control);
using TodayItemGetStatusFunction = BOOL (*)(HWND item, TodayItemStatus* status);
using TodayItemSetListenerFunction = BOOL (*)(HWND item, TodayItemListener listener, void* context);
using TodayItemSeekFunction = BOOL (*)(HWND item, int ms);
using TodayItemSetVolumeFunction = BOOL (*)(HWND item, int level);
using TodayItemOpenFunction = int (*)(HWND item, const char* const* locations, int count,
                                      TodayItemReport report, void* context);
inline constexpr const char* kTodayItemAutomationVersionName = "TodayItemAutomationVersion";
inline constexpr const char* kTodayItemPressName = "TodayItemPress";
inline constexpr const char* kTodayItemGetStatusName = "TodayItemGetStatus";
inline constexpr const char* kTodayItemSetListenerName = "TodayItemSetListener";
inline constexpr const char* kTodayItemSeekName = "TodayItemSeek";
inline constexpr const char* kTodayItemSetVolumeName = "TodayItemSetVolume";
inline constexpr const char* kTodayItemOpenName = "TodayItemOpen";
