// What a dialog window keeps beyond a plain window: its procedure, result, modal loop and the
// font its dialog units are measured with. UI thread only.
#pragma once

#include <QEventLoop>
#include <QFont>
#include <QPointer>

#include "platform/dialogs.h"

namespace ui {

struct DialogState {
    DLGPROC procedure = nullptr;
    INT_PTR result = 0;
    bool ended = false;
    int defaultId = 0;  // DM_SETDEFID's id; 0: none set
    QPointer<QEventLoop> modalLoop;
    QFont font;
    int baseX = 4;  // pixels per 4 horizontal dialog units
    int baseY = 8;  // pixels per 8 vertical dialog units
};

// The dialog font for a face and point size, and its dialog base units.
QFont DialogFont(LPCWSTR face, WORD pointSize);
void DialogBaseUnits(const QFont& font, int& baseX, int& baseY);

}  // namespace ui
