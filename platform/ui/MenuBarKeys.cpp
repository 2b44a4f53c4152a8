#include "ui/MenuBarKeys.h"

#include <QList>
#include <QPointer>
#include <QToolButton>

#include "ui/PopupMenu.h"

namespace ui {
namespace {

struct BarKeys {
    QPointer<QWidget> bar;
    int index = -1;
    bool menuWasOpen = false;  // the shown button opened a menu: its closing ends the keys
};
BarKeys g_keys;

QList<QToolButton*> Buttons() {
    return g_keys.bar ? g_keys.bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)
                      : QList<QToolButton*>();
}

void Release() {
    for (QToolButton* button : Buttons()) button->setDown(false);
}

void End() {
    Release();
    g_keys = BarKeys{};
}

// Shows button `index`: a drop-down opens its menu, another is shown pressed.
void Show(int index) {
    const QList<QToolButton*> buttons = Buttons();
    if (buttons.isEmpty()) {
        End();
        return;
    }
    ClosePopupMenus();
    Release();
    g_keys.index = (index + static_cast<int>(buttons.size())) % static_cast<int>(buttons.size());
    QToolButton* button = buttons[g_keys.index];
    if (button->property("dropDown").toBool()) {
        button->click();  // opens its menu
        g_keys.menuWasOpen = PopupMenuOpen();
    } else {
        // Shown pressed; Enter sends its command.
        g_keys.menuWasOpen = false;
        button->setDown(true);
    }
}

}  // namespace

void StartMenuBarKeys(QWidget* bar) {
    End();
    g_keys.bar = bar;
    // The first drop-down button, as the left soft key opens it.
    const QList<QToolButton*> buttons = Buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons[i]->property("dropDown").toBool()) {
            Show(i);
            return;
        }
    }
    Show(0);
}

bool MenuBarKeysActive() {
    if (!g_keys.bar) return false;
    // A menu the bar opened and that closed (chosen, escaped, tapped away) ends the keys, and so
    // does a bar no longer shown (its window no longer active, or gone).
    if ((g_keys.menuWasOpen && !PopupMenuOpen()) || !g_keys.bar->isVisible()) End();
    return g_keys.bar != nullptr;
}

void MenuBarKey(int key) {
    if (PopupMenuOpen()) {
        if (PopupMenuKey(key)) {
            if (!PopupMenuOpen()) End();
            return;
        }
        // A Right or Left the menu has no use for moves along the bar.
    }
    switch (key) {
        case Qt::Key_Right:
        case Qt::Key_Tab:
            Show(g_keys.index + 1);
            break;
        case Qt::Key_Left:
        case Qt::Key_Backtab:
            Show(g_keys.index - 1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: {
            const QList<QToolButton*> buttons = Buttons();
            QPointer<QToolButton> button =
                g_keys.index >= 0 && g_keys.index < buttons.size() ? buttons[g_keys.index] : nullptr;
            End();
            if (button) button->click();
            break;
        }
        default:  // Escape, and any other key, gives the bar back
            End();
            break;
    }
}

}  // namespace ui
