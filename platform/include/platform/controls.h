// The controls that dialogs use: combo box, list view, edit box, push button, static text.
// Create them with CreateWindowExW (or from a dialog template) by class name and drive them
// with their messages (SendMessageW / SendDlgItemMessageW). Notifications reach the parent as
// WM_COMMAND (wParam: MAKEWPARAM(id, code), lParam: the control) or WM_NOTIFY (wParam: id,
// lParam: NMHDR*). Notifications are sent only for what the user does, never for changes made
// by messages. UI thread only.
#pragma once

#include "platform/imagelist.h"
#include "platform/ui.h"

inline constexpr WCHAR WC_BUTTONW[] = u"BUTTON";
inline constexpr WCHAR WC_STATICW[] = u"STATIC";
inline constexpr WCHAR WC_EDITW[] = u"EDIT";
inline constexpr WCHAR WC_COMBOBOXW[] = u"COMBOBOX";
inline constexpr WCHAR WC_LISTVIEWW[] = u"SysListView32";

struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    int code;
};
constexpr int NM_CLICK = -2;
// Enter in a list view that has the focus: the list's parent hears it first, and a parent that
// takes it (answers TRUE, through DWL_MSGRESULT in a dialog) keeps it from the dialog's default
// button. For a keyboard user it does what a tap on the selected row does.
constexpr int NM_RETURN = -4;
constexpr int NM_DBLCLK = -3;

// ---- Button and static ----------------------------------------------------------------------
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr WORD BN_CLICKED = 0;
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;

// ---- Edit box -------------------------------------------------------------------------------
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr WORD EN_CHANGE = 0x0300;

// ---- Combo box ------------------------------------------------------------------------------
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr UINT CB_ADDSTRING = 0x0143;     // lParam text; the index, sorted with CBS_SORT
constexpr UINT CB_DELETESTRING = 0x0144;  // wParam index; the count left
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;  // CB_ERR when nothing is selected
constexpr UINT CB_GETLBTEXT = 0x0148;  // wParam index, lParam buffer (large enough); length
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;  // wParam index (-1: end), lParam text
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;    // wParam start (-1: all), lParam prefix, no case
constexpr UINT CB_SELECTSTRING = 0x014D;  // as CB_FINDSTRING, then selects; CB_ERR keeps the selection
constexpr UINT CB_SETCURSEL = 0x014E;     // wParam index (-1: none); CB_ERR for -1 or a bad index
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr LRESULT CB_ERR = -1;
constexpr WORD CBN_SELCHANGE = 1;

// ---- List view ------------------------------------------------------------------------------
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_OWNERDATA = 0x1000;  // rows are asked of the parent (LVN_GETDISPINFOW) when shown
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
using LVITEM = LVITEMW;

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};
using LVCOLUMN = LVCOLUMNW;

// An owner-data list view asks its parent for what a row shows: WM_NOTIFY with LVN_GETDISPINFOW,
// item.iItem and iSubItem naming the cell and item.mask what is wanted (LVIF_TEXT: copy into
// pszText, at most cchTextMax units with the terminator; LVIF_IMAGE: set iImage; LVIF_PARAM: set
// lParam, the row's own value, which the list does not keep). Asked only for
// rows on screen, and again whenever they are drawn: the parent must answer from its own data.
constexpr int LVN_FIRST = -100;
constexpr int LVN_GETDISPINFOW = LVN_FIRST - 77;
struct NMLVDISPINFOW {
    NMHDR hdr;
    LVITEMW item;
};

// NM_CLICK from a list view carries the tapped item.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;  // -1 when the tap hit no item
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;  // lParam COLORREF
constexpr UINT LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr UINT LVM_SETIMAGELIST = LVM_FIRST + 3;  // wParam LVSIL_, lParam HIMAGELIST; the previous
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;  // wParam start (-1: before the first), lParam LVNI_
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;  // lParam COLORREF
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;    // wParam index (-1: all), lParam LVITEMW*
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;    // wParam index, lParam mask
constexpr UINT LVM_SETITEMCOUNT = LVM_FIRST + 47;    // owner data: wParam the number of rows
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;  // the index inserted at, -1 on failure
constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
constexpr UINT LVM_GETITEMTEXTW =
    LVM_FIRST + 115;  // wParam index, lParam LVITEMW* (iSubItem, pszText, cchTextMax)
constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;
constexpr UINT LVM_GETITEM = LVM_GETITEMW;
constexpr UINT LVM_SETITEM = LVM_SETITEMW;
constexpr UINT LVM_INSERTITEM = LVM_INSERTITEMW;
constexpr UINT LVM_INSERTCOLUMN = LVM_INSERTCOLUMNW;
constexpr UINT LVM_GETITEMTEXT = LVM_GETITEMTEXTW;
constexpr UINT LVM_SETITEMTEXT = LVM_SETITEMTEXTW;
