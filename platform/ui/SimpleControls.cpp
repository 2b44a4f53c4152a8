// Static text, push button and edit box: Qt's label, button and line edit with the device's
// text messages and notifications.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/text.h"
#include "ui/Control.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

// "&Done" shows as "Done"; "&&" as "&".
QString WithoutMnemonic(const std::u16string& text) {
    // Each '&' before another character is dropped and the next character kept as is, so "&&"
    // gives "&"; a trailing '&' stays, as in "Save&".
    QString s = QString::fromStdU16String(text);
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&') && i + 1 < s.size()) {
            ++i;
        }
        out += s[i];
    }
    return out;
}

// Zero for an empty buffer size or a null buffer; otherwise the result of text::Copy with count as
// the buffer's size.
LRESULT CopyText(const QString& text, WPARAM count, LPARAM buffer) {
    if (count == 0 || buffer == 0) {
        return 0;
    }
    return static_cast<LRESULT>(::text::Copy(reinterpret_cast<LPWSTR>(buffer), count, text.toStdU16String()));
}

// WM_SETTEXT keeps the raw text, mnemonics included, in part.text and shows it stripped; a null
// lParam clears both. Other messages leave handled untouched and return 0.
class StaticControl : public Control {
public:
    explicit StaticControl(QLabel* label) : label_(label) {}
    LRESULT Handle(WindowPart& part, UINT message, WPARAM, LPARAM lParam, bool& handled) override {
        if (message == WM_SETTEXT) {
            part.text = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
            label_->setText(WithoutMnemonic(part.text));
            handled = true;
            return TRUE;
        }
        return 0;
    }
    void ApplyFont(const QFont& font) override { label_->setFont(font); }

private:
    QLabel* label_;
};

// Same text handling as the static control; clicks are wired up in CreateButtonWidget.
class ButtonControl : public Control {
public:
    explicit ButtonControl(QPushButton* button) : button_(button) {}
    LRESULT Handle(WindowPart& part, UINT message, WPARAM, LPARAM lParam, bool& handled) override {
        if (message == WM_SETTEXT) {
            part.text = lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
            button_->setText(WithoutMnemonic(part.text));
            handled = true;
            return TRUE;
        }
        return 0;
    }
    void ApplyFont(const QFont& font) override { button_->setFont(font); }

private:
    QPushButton* button_;
};

// The text lives only in the QLineEdit, never in part.text, so WM_GETTEXT and WM_GETTEXTLENGTH
// read the widget; the length counts UTF-16 units.
class EditControl : public Control {
public:
    explicit EditControl(QLineEdit* edit) : edit_(edit) {}
    LRESULT Handle(WindowPart&, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        switch (message) {
            case WM_SETTEXT:
                handled = true;
                edit_->setText(lParam != 0 ? QString::fromUtf16(reinterpret_cast<LPCWSTR>(lParam))
                                           : QString());
                return TRUE;
            case WM_GETTEXT:
                handled = true;
                return CopyText(edit_->text(), wParam, lParam);
            case WM_GETTEXTLENGTH:
                handled = true;
                return static_cast<LRESULT>(edit_->text().toStdU16String().size());
            case EM_LIMITTEXT:
                handled = true;
                // Zero or anything above 32767 gives 32767; 100 gives 100.
                edit_->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 32767)));
                return 0;
            default:
                return 0;
        }
    }
    void ApplyFont(const QFont& font) override { edit_->setFont(font); }

private:
    QLineEdit* edit_;
};

}  // namespace

QWidget* CreateStaticWidget(WindowPart& part, QWidget* parent) {
    auto* label = new QLabel(WithoutMnemonic(part.text), parent);
    // The low two style bits choose the alignment: SS_CENTER or SS_RIGHT, anything else left; text
    // is always top-aligned and wraps.
    const DWORD align = part.style & 0x3;
    label->setAlignment((align == SS_CENTER  ? Qt::AlignHCenter
                         : align == SS_RIGHT ? Qt::AlignRight
                                             : Qt::AlignLeft) |
                        Qt::AlignTop);
    label->setWordWrap(true);
    part.control = std::make_unique<StaticControl>(label);
    return label;
}

QWidget* CreateButtonWidget(WindowPart& part, QWidget* parent) {
    auto* button = new QPushButton(WithoutMnemonic(part.text), parent);
    button->setDefault((part.style & 0xF) == BS_DEFPUSHBUTTON);
    HWND window = part.handle;
    // The lambda captures the handle, not the part, and looks it up on every click, so a click
    // after the window is gone sends nothing.
    QObject::connect(button, &QPushButton::clicked, button, [window] {
        if (WindowPart* p = PartOf(window)) {
            NotifyCommand(*p, BN_CLICKED);
        }
    });
    part.control = std::make_unique<ButtonControl>(button);
    return button;
}

QWidget* CreateEditWidget(WindowPart& part, QWidget* parent) {
    auto* edit = new QLineEdit(QString::fromStdU16String(part.text), parent);
    HWND window = part.handle;
    // textEdited fires only for the user's edits, not for setText, so WM_SETTEXT sends no
    // EN_CHANGE.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [window] {
        if (WindowPart* p = PartOf(window)) {
            NotifyCommand(*p, EN_CHANGE);
        }
    });
    part.control = std::make_unique<EditControl>(edit);
    return edit;
}

}  // namespace ui
