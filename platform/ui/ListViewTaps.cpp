/*
 * Reports left-button releases on a list view's viewport to the list's parent as NM_CLICK. An
 * event filter, a QObject child of the view, catches each release and queues a call. When that
 * call runs it looks up the list's window part, finds the row under the release point and sends
 * the notice. If the window has gone by then, nothing is sent.
 */
#include "ui/ListViewTaps.h"

#include <QAbstractItemView>
#include <QMouseEvent>

#include "platform/controls.h"
#include "ui/Control.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

class TapReporter : public QObject {
public:
    TapReporter(QAbstractItemView* view, HWND window) : QObject(view), view_(view), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const QPoint at = mouse->position().toPoint();
                const HWND window = window_;
                QAbstractItemView* view = view_;
                // Queued: the parent hears of the tap after Qt has finished the release and
                // updated the selection.
                QMetaObject::invokeMethod(
                    this,
                    [window, view, at] {
                        WindowPart* part = PartOf(window);
                        if (part == nullptr) {
                            return;
                        }
                        const QModelIndex index = view->indexAt(at);
                        NMITEMACTIVATE notice{};
                        notice.hdr.code = NM_CLICK;
                        // A release below the last row reports iItem -1. ptAction is in viewport
                        // coordinates.
                        notice.iItem = index.isValid() ? index.row() : -1;
                        notice.ptAction = POINT{at.x(), at.y()};
                        NotifyParent(*part, notice.hdr);
                    },
                    Qt::QueuedConnection);
            }
        }
        // The release is passed on rather than consumed, so Qt still handles it and updates the
        // selection.
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* view_;
    HWND window_;
};

}  // namespace

void ReportTaps(QAbstractItemView* view, HWND list) {
    view->viewport()->installEventFilter(new TapReporter(view, list));
}

}  // namespace ui
