// The home screen ("Today") and its items: the record the host keeps for each item, the
// messages the host sends to an item window, and the requests an item sends to the host.
// An item library exports
//     extern "C" HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent);
// which creates the item window as a child of parent (the host's screen window) and returns
// it, or null. Everything runs on the host's UI thread.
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
