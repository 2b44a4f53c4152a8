// Registered window classes, per instance, names matched without regard to case. The control
// classes and the dialog class are registered for every instance. UI thread only.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "platform/ui.h"

namespace ui {

class WindowPart;

// Makes the Qt widget of a window of a built-in class (controls); null for custom classes,
// which get a surface widget.
using WidgetFactory = QWidget* (*)(WindowPart& part, QWidget* parentWidget);

struct WindowClass {
    std::u16string name;
    HINSTANCE instance = nullptr;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
    WidgetFactory factory = nullptr;
    bool system = false;
    int liveWindows = 0;
};

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance);
// Built-in classes, registered by the controls and dialogs at start-up.
void RegisterSystemClass(std::u16string name, WNDPROC procedure, WidgetFactory factory, HBRUSH background);

// A class brush: a real brush, or a system colour index + 1.
COLORREF BrushColor(HBRUSH brush, bool& valid);

}  // namespace ui
