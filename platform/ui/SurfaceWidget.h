// The widget of a window of a registered class: shows the window's backing surface and turns
// stylus and key input into the window's messages. UI thread only.
#pragma once

#include <QMimeData>
#include <QWidget>

#include "platform/ui.h"

namespace ui {

class SurfaceWidget : public QWidget {
public:
    SurfaceWidget(HWND window, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SendMouse(UINT message, QMouseEvent* event, WPARAM keys);

    HWND window_;
};

// What a drag carries, as WM_DROPFILES gives it: local files as paths, anything else as its URL.
DroppedFiles DroppedFrom(const QMimeData& data);

// The device's virtual key for a Qt key, or 0.
WPARAM VirtualKeyOf(int qtKey);

}  // namespace ui
