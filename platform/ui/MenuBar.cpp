// Menu bars: a strip of buttons at the bottom of the screen for one window, shown while that
// window is active. Text buttons, image buttons cut from a bitmap strip, separators, and a
// drop-down button opening a pop-up menu. Every button posts WM_COMMAND to the owner.
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include "gfx/GfxInternal.h"
#include "platform/sync.h"
#include "ui/PopupMenu.h"
#include "ui/Screen.h"
#include "ui/WindowClass.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

// Registered by RegisterMenuBarClass and looked up again by SHCreateMenuBar for each bar.
constexpr WCHAR kMenuBarClass[] = u"menu_worker";

LRESULT MenuBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The bar window has no behaviour of its own; its buttons talk to the owner directly.
    return DefWindowProcW(window, message, wParam, lParam);
}

// Image i of a strip of `count` equal images; white is transparent, as the device draws
// toolbar bitmaps.
QImage CutImage(const QImage& strip, int count, int index) {
    if (strip.isNull() || count <= 0 || index < 0 || index >= count) {
        return QImage();
    }
    // The strip is split evenly and any remainder is dropped. A strip 100 pixels wide with 6
    // images gives 16-pixel images, and the last 4 columns are never used.
    const int w = strip.width() / count;
    QImage image = strip.copy(index * w, 0, w, strip.height()).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Only the colour bits are compared, so any pure white pixel becomes fully transparent
            // whatever its alpha.
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF) {
                line[x] = 0;
            }
        }
    }
    return image;
}

class Separator : public QWidget {
public:
    explicit Separator(QWidget* parent) : QWidget(parent) { setFixedWidth(6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QColor(0x80, 0x80, 0x80));
        // A grey line down the middle, inset 4 pixels at the top and 5 at the bottom.
        p.drawLine(width() / 2, 4, width() / 2, height() - 5);
    }
};

QWidget* BuildBar(const SHMENUBARINFO& info, QWidget* strip) {
    auto* bar = new QWidget(strip);
    // The bar is sized to the strip as it is when the bar is built.
    bar->setGeometry(strip->rect());
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    QFont font = bar->font();
    font.setPixelSize(12);
    font.setBold(true);
    bar->setFont(font);
    QImage stripImage;
    if (info.bitmap != nullptr) {
        // If the bitmap has no image, the strip stays null and every button falls back to its
        // text.
        if (const QImage* image = gfx::internal::BitmapImage(info.bitmap)) {
            stripImage = *image;
        }
    }
    const HWND owner = info.hwndParent;
    if (info.menuBar != nullptr) {
        for (std::size_t i = 0; i < info.menuBar->buttonCount; ++i) {
            const MenuBarButtonTemplate& button = info.menuBar->buttons[i];
            if ((button.style & TBSTYLE_SEP) != 0) {
                layout->addWidget(new Separator(bar));
                continue;
            }
            auto* tool = new QToolButton(bar);
            tool->setAutoRaise(true);
            tool->setFocusPolicy(Qt::NoFocus);
            tool->setMinimumHeight(kMenuBarHeight - 2);
            const QImage image = CutImage(stripImage, info.cBmpImages, button.image);
            // Text is shown when the button has I_IMAGENONE or its image can't be cut, for example
            // an index at or beyond cBmpImages.
            if (button.image != I_IMAGENONE && !image.isNull()) {
                tool->setIcon(QIcon(QPixmap::fromImage(image)));
                tool->setIconSize(image.size());
            } else {
                tool->setText(button.text != nullptr ? QString::fromUtf16(button.text) : QString());
            }
            // A popup is used only when the button also has TBSTYLE_DROPDOWN.
            const MenuTemplate* popup = (button.style & TBSTYLE_DROPDOWN) != 0 ? button.popup : nullptr;
            const UINT command = button.command;
            tool->setProperty("dropDown", popup != nullptr);  // for the bar's keys (MenuBarKeys)
            QObject::connect(tool, &QToolButton::clicked, tool, [tool, owner, popup, command] {
                // The owner is captured as a handle, so clicks after the owner is destroyed do
                // nothing.
                if (!IsWindow(owner)) {
                    return;
                }
                if (popup != nullptr) {
                    Screen* screen = TheScreen();
                    // The menu opens at the button's top-left corner, mapped into the screen
                    // widget's coordinates.
                    const QPoint anchor = tool->mapTo(screen, QPoint(0, 0));
                    OpenPopupMenu(*popup, owner, anchor);
                } else {
                    // Posted rather than sent, so the owner handles the command after the click
                    // handler has returned. The notification code in the high word is 0.
                    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
                }
            });
            layout->addWidget(tool);
        }
    }
    layout->addStretch(1);
    return bar;
}

void AddCommands(const MenuItemTemplate* items, std::size_t count, std::vector<int>& commands) {
    // A null list adds nothing. Entries with sub-items are walked recursively, and entries with
    // neither sub-items nor text add no command.
    for (std::size_t i = 0; items != nullptr && i < count; ++i) {
        if (items[i].subItems != nullptr) {
            AddCommands(items[i].subItems, items[i].subItemCount, commands);
        } else if (items[i].text != nullptr) {
            commands.push_back(static_cast<int>(items[i].command));
        }
    }
}

// What a user can send through the bar: its buttons and every entry of its pop-up menus.
std::vector<int> CommandsOf(const MenuBarTemplate* menuBar) {
    std::vector<int> commands;
    for (std::size_t i = 0; menuBar != nullptr && i < menuBar->buttonCount; ++i) {
        const MenuBarButtonTemplate& button = menuBar->buttons[i];
        if ((button.style & TBSTYLE_SEP) != 0) continue;
        // A drop-down button without a popup contributes its own command instead.
        if ((button.style & TBSTYLE_DROPDOWN) != 0 && button.popup != nullptr) {
            AddCommands(button.popup->items, button.popup->itemCount, commands);
        } else {
            commands.push_back(static_cast<int>(button.command));
        }
    }
    return commands;
}

}  // namespace

void RegisterMenuBarClass() { RegisterSystemClass(kMenuBarClass, MenuBarProc, nullptr, nullptr); }

}  // namespace ui

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    ui::Initialize();
    if (info == nullptr) {
        return FALSE;
    }
    ui::WindowPart* owner = ui::PartOf(info->hwndParent);
    // A bar needs a menu template unless SHCMBF_EMPTYBAR is set. An empty-bar request with no
    // template builds a bar holding only the stretch.
    if (owner == nullptr || (info->menuBar == nullptr && (info->dwFlags & SHCMBF_EMPTYBAR) == 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        info->hwndMB = nullptr;
        return FALSE;
    }
    // An owner keeps one bar, so the previous bar is destroyed before it is replaced.
    if (owner->menuBar != nullptr) {
        DestroyWindow(owner->menuBar);
    }
    auto object = messages::CreateWindowObject(ui::MenuBarProc, nullptr);
    auto part = std::make_unique<ui::WindowPart>();
    part->handle = object->handle;
    part->windowClass = ui::FindClass(ui::kMenuBarClass, nullptr);
    // The class counts its live windows, so each bar is added to that count.
    ++part->windowClass->liveWindows;
    // A child of no window: it lives in the screen's strip and goes with its owner.
    part->style = WS_CHILD;
    part->owner = info->hwndParent;
    part->widget = ui::BuildBar(*info, ui::TheScreen()->MenuStrip());
    part->menuCommands = ui::CommandsOf(info->menuBar);
    // Built hidden and recorded on the owner before the screen refreshes, so the refresh sees the
    // new bar.
    part->widget->hide();
    object->attachment = std::move(part);
    owner->menuBar = object->handle;
    info->hwndMB = object->handle;
    ui::TheScreen()->Refresh();
    return TRUE;
}
