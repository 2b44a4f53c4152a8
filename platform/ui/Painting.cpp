/*
 * Keeps each window's pending update region and erase request in its WindowPart and turns them
 * into WM_ERASEBKGND and WM_PAINT calls. InvalidateRect grows the region and, through
 * SchedulePaint, posts at most one PaintEvent; when Qt delivers it, PaintPending walks the
 * thread's windows and PaintNow erases and then paints each one that has something pending.
 * BeginPaint hands the procedure a context over the part's surface, clipped to the region's
 * bounding box, and clears the region; EndPaint deletes that context and asks the part's widget to
 * repaint the painted rectangle. erasePending carries an erase request into PaintNow, and
 * eraseUnanswered carries its result into BeginPaint's fErase.
 */
#include "ui/Painting.h"

#include <QCoreApplication>
#include <QEvent>

#include "gfx/GfxInternal.h"
#include "platform/sync.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

// Bounds of an empty paint: a clip outside every surface draws nothing.
const QRect kNothing(-16, -16, 1, 1);

// RECT's right and bottom are exclusive while QRect's are inclusive, so one is taken off: RECT
// {0,0,10,5} becomes a QRect from (0,0) to (9,4), which is 10 by 5.
QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// Any empty QRect maps to an all-zero RECT; otherwise one is added back, so QRect(2,3,4,5) gives
// {2,3,6,8}.
RECT ToRect(const QRect& r) {
    if (r.isEmpty()) {
        return RECT{0, 0, 0, 0};
    }
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// The client area starts at the origin and has the part's size; invalid areas and clips are cut to
// it.
QRect ClientOf(const WindowPart& part) { return QRect(QPoint(0, 0), part.Size()); }

class PaintEvent : public QEvent {
public:
    static QEvent::Type Kind() {
        static const int kind = QEvent::registerEventType();
        return static_cast<QEvent::Type>(kind);
    }
    PaintEvent() : QEvent(Kind()) {}
};

class PaintScheduler : public QObject {
public:
    // True from the moment a PaintEvent is posted until it is delivered, so repeated SchedulePaint
    // calls post only one.
    bool scheduled = false;

    bool event(QEvent* event) override {
        if (event->type() != PaintEvent::Kind()) {
            return QObject::event(event);
        }
        // Cleared before painting, so an InvalidateRect made by a procedure during this pass
        // schedules a further pass instead of being dropped.
        scheduled = false;
        PaintPending();
        return true;
    }
};

PaintScheduler& Scheduler() {
    // Built on first use; SchedulePaint only gets here once an application exists.
    static PaintScheduler* scheduler = [] {
        // Parented to the application so that it goes with it.
        auto* s = new PaintScheduler;
        s->setParent(QCoreApplication::instance());
        return s;
    }();
    return *scheduler;
}

}  // namespace

void SchedulePaint() {
    // With no application there is no loop to deliver the event; the region stays as it is.
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    PaintScheduler& scheduler = Scheduler();
    if (!scheduler.scheduled) {
        scheduler.scheduled = true;
        // Normal priority: it runs after the message drain posted before it, and is not starved
        // by a thread that keeps posting.
        QCoreApplication::postEvent(&scheduler, new PaintEvent);
    }
}

void PaintPending() {
    for (const auto& object : messages::WindowsOfThread(GetCurrentThreadId())) {
        auto* part = dynamic_cast<WindowPart*>(object->attachment.get());
        if (part != nullptr && !part->invalid.isEmpty()) {
            PaintNow(object->handle);
        }
    }
}

void PaintNow(HWND window) {
    WindowPart* part = PartOf(window);
    // A hidden window keeps its region and flags untouched.
    if (part == nullptr || part->invalid.isEmpty() || !IsWindowVisible(window)) {
        return;
    }
    auto object = ObjectOf(window);
    if (part->erasePending) {
        // The background is erased before the window hears of the paint, clipped as the paint
        // will be; BeginPaint reports whether the erase was done.
        part->erasePending = false;
        HDC dc = gfx::internal::CreateDCOverImage(&part->surface);
        if (dc != nullptr) {
            gfx::internal::SetDCClip(dc, part->invalid.boundingRect().intersected(ClientOf(*part)));
            // A zero result means the procedure did not erase; BeginPaint later reports this as
            // fErase.
            part->eraseUnanswered =
                messages::CallProcedure(object, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
            DeleteDC(dc);
        }
        // The procedure may have destroyed the window while erasing, so the part is looked up
        // again instead of trusting the old pointer.
        part = PartOf(window);
        if (part == nullptr) {
            return;
        }
    }
    messages::CallProcedure(object, WM_PAINT, 0, 0);
    // A procedure that did not paint must not be asked again and again.
    if (WindowPart* still = PartOf(window)) {
        still->invalid = QRegion();
        still->erasePending = false;
        still->eraseUnanswered = false;
    }
}

}  // namespace ui

// Example: a client of 100 by 50 and rect {90,40,120,60} add QRect(90,40,10,10). A null rect
// invalidates the whole client; FALSE comes only for a window without a part.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr) {
        return FALSE;
    }
    const QRect client = ui::ClientOf(*part);
    const QRect area = rect != nullptr ? ui::ToQRect(*rect).intersected(client) : client;
    if (!area.isEmpty()) {
        part->invalid += area;
    }
    // The erase request sticks even when the area was empty and stays set until a paint or
    // ValidateRect(nullptr) clears it.
    if (erase) {
        part->erasePending = true;
    }
    if (!part->invalid.isEmpty()) {
        ui::SchedulePaint();
    }
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr) {
        return FALSE;
    }
    if (rect == nullptr) {
        part->invalid = QRegion();
        part->erasePending = false;
    } else {
        // Removing part of the region leaves erasePending set; only the null form cancels the
        // erase.
        part->invalid -= ui::ToQRect(*rect);
    }
    return TRUE;
}

// The erase argument is ignored; the rect gets the region's bounding box, all zero when nothing is
// pending.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr) {
        return FALSE;
    }
    if (rect != nullptr) {
        *rect = ui::ToRect(part->invalid.boundingRect());
    }
    return part->invalid.isEmpty() ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND window) {
    if (ui::PartOf(window) == nullptr) {
        return FALSE;
    }
    ui::PaintNow(window);
    return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    ui::WindowPart* part = ui::PartOf(window);
    // Controls get no paint context.
    if (part == nullptr || paint == nullptr || part->control) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    HDC dc = gfx::internal::CreateDCOverImage(&part->surface);
    if (dc == nullptr) {
        return nullptr;
    }
    const QRect bounds = part->invalid.boundingRect().intersected(ui::ClientOf(*part));
    // With nothing pending (a WM_PAINT sent by hand), the context is clipped to kNothing rather
    // than to an empty rect.
    gfx::internal::SetDCClip(dc, bounds.isEmpty() ? ui::kNothing : bounds);
    const bool erase = part->erasePending;
    // The region is cleared here, not in EndPaint, so invalidations made while painting schedule
    // another pass.
    part->invalid = QRegion();
    part->erasePending = false;
    // Kept for EndPaint, which turns it into a widget update.
    part->painting = bounds;
    paint->hdc = dc;
    paint->rcPaint = ui::ToRect(bounds);
    paint->fErase = part->eraseUnanswered ? TRUE : FALSE;
    part->eraseUnanswered = false;
    if (erase) {
        // Painting asked for outside the paint pass (a WM_PAINT sent by hand).
        const LRESULT erased = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        paint->fErase = erased == 0 ? TRUE : FALSE;
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (paint == nullptr || paint->hdc == nullptr) {
        return FALSE;
    }
    DeleteDC(paint->hdc);
    ui::WindowPart* part = ui::PartOf(window);
    // The drawing went into the part's surface; the widget update makes Qt show the changed
    // rectangle.
    if (part != nullptr && part->widget && !part->painting.isEmpty()) {
        part->widget->update(part->painting);
        part->painting = QRect();
    }
    return TRUE;
}

// Unlike BeginPaint, this context is not clipped and leaves the update region alone.
HDC GetDC(HWND window) {
    ui::WindowPart* part = ui::PartOf(window);
    if (part == nullptr || part->control) {
        return nullptr;
    }
    return gfx::internal::CreateDCOverImage(&part->surface);
}

int ReleaseDC(HWND window, HDC dc) {
    if (dc == nullptr) {
        return 0;
    }
    DeleteDC(dc);
    if (ui::WindowPart* part = ui::PartOf(window); part != nullptr && part->widget) {
        // The whole widget is updated, since what was drawn through the context is not known.
        part->widget->update();
    }
    return 1;
}
