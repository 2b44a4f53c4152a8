/*
 * Shows popup menus as widgets over the screen. OpenPopupMenu closes any open menu, lays a Catcher
 * over the whole screen and places a root MenuPanel above the anchor. Open panels sit in one
 * process-wide stack whose index equals each panel's depth; opening a sub-menu first trims the
 * deeper panels, then pushes the new one. Choosing a command closes everything and only then posts
 * WM_COMMAND to the target window, with the command in the low word. PopupMenuKey drives the top
 * panel from the keyboard and tells the caller whether the key was used.
 */
#include "ui/PopupMenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <vector>

#include "ui/Screen.h"

namespace ui {
namespace {

// Row, separator and text padding sizes; the constructor, paintEvent, RowAt and RowTop must all
// lay rows out from these same values.
constexpr int kRowHeight = 20;
constexpr int kSeparatorHeight = 7;
constexpr int kPadding = 8;

class MenuPanel;

// Covers the screen behind open panels: a tap on it closes them.
class Catcher : public QWidget {
public:
    explicit Catcher(QWidget* parent) : QWidget(parent) { setGeometry(parent->rect()); }

protected:
    void mousePressEvent(QMouseEvent*) override { ClosePopupMenus(); }
};

// QPointer turns a panel or catcher already deleted by Qt into null, which ClosePopupMenus and
// PopupMenuKey check before use.
struct OpenMenus {
    QPointer<Catcher> catcher;
    std::vector<QPointer<MenuPanel>> panels;
};

OpenMenus& Open() {
    static OpenMenus open;
    return open;
}

class MenuPanel : public QWidget {
public:
    // The item structs are copied into items_, but their text and subItems pointers still point
    // into the caller's arrays, so those arrays must outlive the panel.
    MenuPanel(const MenuItemTemplate* items, std::size_t count, HWND target, int depth, QWidget* parent)
        : QWidget(parent), items_(items, items + count), target_(target), depth_(depth) {
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
        const QFontMetrics metrics(f);
        // Width is the widest text plus padding and 12 pixels for the sub-menu arrow, at least 60;
        // height is the rows plus a 2-pixel border. Example: entry, separator, entry give
        // 2+20+7+20 = 49.
        int width = 60;
        int height = 2;
        for (const MenuItemTemplate& item : items_) {
            if (item.text != nullptr) {
                width = std::max(
                    width, metrics.horizontalAdvance(QString::fromUtf16(item.text)) + 2 * kPadding + 12);
            }
            height += item.text == nullptr ? kSeparatorHeight : kRowHeight;
        }
        resize(width, height);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        // Rows start at y 1, inside the border, just as RowAt and RowTop count them.
        int y = 1;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const MenuItemTemplate& item = items_[i];
            if (item.text == nullptr) {
                p.setPen(QColor(0x80, 0x80, 0x80));
                p.drawLine(4, y + kSeparatorHeight / 2, width() - 5, y + kSeparatorHeight / 2);
                y += kSeparatorHeight;
                continue;
            }
            const QRect row(1, y, width() - 2, kRowHeight);
            // hot_ is the index of the highlighted entry, or -1 for none.
            const bool hot = static_cast<int>(i) == hot_;
            if (hot) {
                p.fillRect(row, QColor(16, 52, 140));
            }
            p.setPen(hot ? Qt::white : Qt::black);
            p.drawText(row.adjusted(kPadding, 0, -kPadding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromUtf16(item.text));
            if (item.subItems != nullptr) {
                p.drawText(row.adjusted(0, 0, -4, 0), Qt::AlignVCenter | Qt::AlignRight,
                           QStringLiteral("\u25B8"));
            }
            y += kRowHeight;
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        // A press or a move over a separator, or over the border, sets hot_ to -1 and clears the
        // highlight.
        hot_ = RowAt(event->position().toPoint().y());
        update();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        hot_ = RowAt(event->position().toPoint().y());
        update();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const int index = RowAt(event->position().toPoint().y());
        if (index < 0) {
            return;
        }
        const MenuItemTemplate& item = items_[static_cast<std::size_t>(index)];
        // An entry with a sub-menu opens it instead of sending a command.
        if (item.subItems != nullptr) {
            OpenSubMenu(item, index);
            return;
        }
        // Taken before ClosePopupMenus, which hides this panel and schedules its deletion; the
        // command is posted, so it is handled after the menu is gone.
        const HWND target = target_;
        const UINT command = item.command;
        ClosePopupMenus();
        PostMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    }

public:
    // Keyboard use: the highlighted row moves over entries, skipping separators.
    void MoveHot(int step) {
        const int count = static_cast<int>(items_.size());
        int at = hot_;
        for (int tries = 0; tries < count; ++tries) {
            // With no highlight, Down starts at the first row and Up at the last; otherwise the
            // step wraps. Example: [A, separator, B] with A hot and step 1 passes index 1 and
            // stops at 2; tries bounds the search by the row count.
            at = at < 0 ? (step > 0 ? 0 : count - 1) : (at + step + count) % count;
            if (items_[static_cast<std::size_t>(at)].text != nullptr) break;
        }
        hot_ = at;
        update();
    }
    // Opens the highlighted sub-menu (true), or chooses the highlighted entry when `choose`.
    bool Enter(bool choose) {
        if (hot_ < 0) return false;
        const MenuItemTemplate& item = items_[static_cast<std::size_t>(hot_)];
        if (item.subItems != nullptr) {
            OpenSubMenu(item, hot_);
            return true;
        }
        if (choose) {
            const HWND target = target_;
            const UINT command = item.command;
            ClosePopupMenus();
            PostMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
        }
        // A plain entry never reports true, whether or not it was chosen.
        return false;
    }

private:
    // Returns -1 over a separator, over the border or below the last row.
    int RowAt(int y) const {
        int top = 1;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const int h = items_[i].text == nullptr ? kSeparatorHeight : kRowHeight;
            if (y >= top && y < top + h) {
                return items_[i].text == nullptr ? -1 : static_cast<int>(i);
            }
            top += h;
        }
        return -1;
    }

    // Sums the heights above the row: for [A, separator, B], RowTop(2) is 1+20+7 = 28.
    int RowTop(int index) const {
        int top = 1;
        for (int i = 0; i < index; ++i) {
            top += items_[static_cast<std::size_t>(i)].text == nullptr ? kSeparatorHeight : kRowHeight;
        }
        return top;
    }

    void OpenSubMenu(const MenuItemTemplate& item, int index) {
        // Close deeper panels first: one open sub-menu per level.
        auto& panels = Open().panels;
        // Leaves the stack with depth_+1 panels, so the new panel lands at index depth_+1 and any
        // sibling sub-menu is closed.
        while (static_cast<int>(panels.size()) > depth_ + 1) {
            if (panels.back()) {
                panels.back()->deleteLater();
                panels.back()->hide();
            }
            panels.pop_back();
        }
        auto* sub = new MenuPanel(item.subItems, item.subItemCount, target_, depth_ + 1, parentWidget());
        // The sub-menu overlaps this panel by 4 pixels and lines its top up with the chosen row.
        QPoint at = geometry().topLeft() + QPoint(width() - 4, RowTop(index));
        const QRect screen = parentWidget()->rect();
        // If it would run past the right edge it goes to this panel's left side instead, never
        // left of 0.
        if (at.x() + sub->width() > screen.right()) {
            at.setX(std::max(0, geometry().left() - sub->width() + 4));
        }
        // If it would run past the bottom it moves up, never above 0.
        if (at.y() + sub->height() > screen.bottom()) {
            at.setY(std::max(0, screen.bottom() - sub->height()));
        }
        sub->move(at);
        sub->show();
        sub->raise();
        panels.emplace_back(sub);
    }

    std::vector<MenuItemTemplate> items_;
    HWND target_;
    int depth_;
    int hot_ = -1;
};

}  // namespace

// The anchor is the panel's bottom-left corner: the panel opens above it and is clamped into the
// screen. Example: screen 240 wide, panel 100 wide, anchor x 200 gives x 140. An empty menu opens
// nothing, but any menu already open has been closed.
void OpenPopupMenu(const MenuTemplate& menu, HWND target, QPoint anchor) {
    ClosePopupMenus();
    Screen* screen = TheScreen();
    if (screen == nullptr || menu.items == nullptr || menu.itemCount == 0) {
        return;
    }
    auto* catcher = new Catcher(screen);
    catcher->show();
    catcher->raise();
    Open().catcher = catcher;
    auto* panel = new MenuPanel(menu.items, menu.itemCount, target, 0, screen);
    QPoint at(anchor.x(), anchor.y() - panel->height());
    at.setX(std::clamp(at.x(), 0, std::max(0, screen->width() - panel->width())));
    at.setY(std::max(0, at.y()));
    panel->move(at);
    panel->show();
    panel->raise();
    Open().panels.emplace_back(panel);
}

// Panels are hidden now and deleted later, because this runs from inside the panels' and the
// catcher's own event handlers.
void ClosePopupMenus() {
    OpenMenus& open = Open();
    for (auto& panel : open.panels) {
        if (panel) {
            panel->hide();
            panel->deleteLater();
        }
    }
    open.panels.clear();
    if (open.catcher) {
        open.catcher->hide();
        open.catcher->deleteLater();
    }
    open.catcher = nullptr;
}

bool PopupMenuOpen() { return !Open().panels.empty(); }

// Returns true when the key was used; with no panel, or a top panel already deleted, the key is
// taken and nothing happens.
bool PopupMenuKey(int key) {
    auto& panels = Open().panels;
    if (panels.empty() || !panels.back()) return true;
    MenuPanel* panel = panels.back();
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
            panel->MoveHot(key == Qt::Key_Down ? 1 : -1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            // Right only opens a sub-menu; Enter and Space also choose a plain entry.
            const bool opened = panel->Enter(key != Qt::Key_Right);
            // A newly opened sub-menu starts with its first entry highlighted.
            if (opened && Open().panels.back()) {
                Open().panels.back()->MoveHot(1);
            }
            // Right on a plain entry returns false, so the caller can use it to move along the
            // bar.
            return opened || key != Qt::Key_Right;
        }
        case Qt::Key_Left:
            // Left on the root panel is not used here; on a sub-menu it closes that one level.
            if (panels.size() <= 1) return false;
            panels.back()->hide();
            panels.back()->deleteLater();
            panels.pop_back();
            break;
        case Qt::Key_Escape:
            ClosePopupMenus();
            break;
        default:
            break;
    }
    return true;
}

}  // namespace ui
