/*
 * Keeps one process-wide list of window classes: system classes added by the library with a widget
 * factory, and application classes added by RegisterClassW, keyed by a case-insensitive name plus
 * the registering instance. CreateWindowExW resolves a name through FindClass in three steps: an
 * application class of the same instance, then a system class, then an application class of any
 * instance. UnregisterClassW removes application classes only, and only while no window of the
 * class is alive. BrushColor turns a class background into the colour used for default erasing.
 */
#include "ui/WindowClass.h"

#include <vector>

#include "platform/text.h"

namespace ui {
namespace {

// Built on first use; a window's part holds the same shared_ptr as the list, so its class outlives
// removal from the list.
std::vector<std::shared_ptr<WindowClass>>& Classes() {
    static std::vector<std::shared_ptr<WindowClass>> classes;
    return classes;
}

// Resource ordinals map to the empty name, which FindClass never matches.
std::u16string NameOf(LPCWSTR name) {
    if (name == nullptr || IS_INTRESOURCE(name)) {
        return {};
    }
    return std::u16string(name);
}

}  // namespace

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
    const std::u16string wanted = NameOf(name);
    if (wanted.empty()) {
        return nullptr;
    }
    std::shared_ptr<WindowClass> systemMatch;
    for (const auto& c : Classes()) {
        if (text::CompareNoCase(c->name, wanted) != 0) {
            continue;
        }
        // A same-instance application class returns at once; among system classes with the name,
        // the last in the list is kept.
        if (c->system) {
            systemMatch = c;
        } else if (c->instance == instance) {
            return c;
        }
    }
    if (systemMatch) {
        return systemMatch;
    }
    // A class registered by another instance is still found, as the device's global lookup does
    // for a window created with a foreign instance.
    for (const auto& c : Classes()) {
        if (!c->system && text::CompareNoCase(c->name, wanted) == 0) {
            return c;
        }
    }
    return nullptr;
}

void RegisterSystemClass(std::u16string name, WNDPROC procedure, WidgetFactory factory, HBRUSH background) {
    auto c = std::make_shared<WindowClass>();
    c->name = std::move(name);
    c->procedure = procedure;
    c->factory = factory;
    c->background = background;
    c->system = true;
    Classes().push_back(std::move(c));
}

COLORREF BrushColor(HBRUSH brush, bool& valid) {
    valid = false;
    const auto value = reinterpret_cast<std::uintptr_t>(brush);
    if (value == 0) {
        return 0;
    }
    // Values 1..64 follow the system-colour convention of index plus one: (HBRUSH)(COLOR_WINDOW +
    // 1) reads GetSysColor(COLOR_WINDOW).
    if (value <= 64) {
        valid = true;
        return GetSysColor(static_cast<int>(value) - 1);
    }
    // A real brush: paint a pixel with it to learn its colour.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT r{0, 0, 1, 1};
    COLORREF colour = 0;
    // If filling fails the colour stays 0 and invalid; the old selection is restored before the
    // bitmap and DC are deleted.
    if (FillRect(dc, &r, brush) != 0) {
        colour = GetPixel(dc, 0, 0);
        valid = colour != CLR_INVALID;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return colour;
}

}  // namespace ui

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr || IS_INTRESOURCE(windowClass->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = ui::Classes();
    for (const auto& c : classes) {
        // Duplicates are checked per instance and case-insensitively, so the same name may exist
        // under another instance or as a system class.
        if (!c->system && c->instance == windowClass->hInstance &&
            text::CompareNoCase(c->name, windowClass->lpszClassName) == 0) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto c = std::make_shared<ui::WindowClass>();
    c->name = windowClass->lpszClassName;
    c->instance = windowClass->hInstance;
    c->style = windowClass->style;
    c->procedure = windowClass->lpfnWndProc;
    c->background = windowClass->hbrBackground;
    c->cursor = windowClass->hCursor;
    classes.push_back(c);
    // Atoms only need to be nonzero and distinct while registered.
    return static_cast<ATOM>(0xC000 + (classes.size() & 0x3FFF));
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    auto& classes = ui::Classes();
    const std::u16string name = ui::NameOf(className);
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if ((*it)->system || (*it)->instance != instance || text::CompareNoCase((*it)->name, name) != 0) {
            continue;
        }
        // A class with live windows cannot be removed; the first case-insensitive match of this
        // instance decides.
        if ((*it)->liveWindows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}
