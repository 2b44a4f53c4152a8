// The player's item on the home screen: the exported creation function, the window class and
// the window procedure, which turns each numbered message into a named handler below.
//
// UI thread only (the host's). The engine's playback thread only posts ENGINE_MSG_STATE and
// ENGINE_MSG_LEVELS to the item, which are handled here in arrival order.
#pragma once

#include "platform/today.h"

// Marker in the item record's grflags: the start-up sequence is due at the next query.
constexpr DWORD kStartUpDue = 100;
// Shown until the start-up sequence has run.
inline constexpr const WCHAR* kInitializingText = u"Initializing Tovrel Player ...";
// Shown instead of the skin when no skin of the skins folder loads.
inline constexpr const WCHAR* kNoSkinText = u"Tovrel Player: no skin could be loaded";

// Exported by name. Creates the item window as a child of the home screen's window, or nothing
// (null) when the item is disabled.
extern "C" HWND InitializeCustomItem(TODAYLISTITEM* item, HWND parent);

// Registers the item's class afresh (a registration left by an earlier creation is removed
// first); true when it was registered.
bool RegisterItemClass();
LRESULT ItemWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Handlers, one per message the item acts on.
void OnItemDestroy();
LRESULT OnItemEraseBackground(HWND window, HDC dc);
void OnItemPaint(HWND window);
void OnItemPenDown(int x, int y);
void OnItemPenMove(int x);
void OnItemPenUp();
// The refresh protocol: true makes the host take the height from item->cyp and redraw.
bool OnQueryRefreshCache(TODAYLISTITEM* item);
void OnEngineState(WPARAM state);
void OnEngineLevels(int left, int right);
