// The combo box: Qt's combo box holding the strings, with the device's messages. A sorted box
// keeps its strings in the device's case-insensitive order; CB_FINDSTRING and CB_SELECTSTRING
// match a prefix without regard to case, searching after the start index and wrapping.
#include <QComboBox>
#include <QFontMetrics>

#include "platform/text.h"
#include "ui/Control.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

// A zero lParam is treated as an empty string.
std::u16string TextArg(LPARAM lParam) {
    return lParam != 0 ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
}

// Compares only the first prefix.size() units, so an empty prefix matches every entry.
bool HasPrefixNoCase(const std::u16string& s, const std::u16string& prefix) {
    return s.size() >= prefix.size() &&
           text::CompareNoCase(std::u16string_view(s).substr(0, prefix.size()), prefix) == 0;
}

// Translates the combo box messages onto a QComboBox whose Qt parent owns it. handled is set first
// and cleared only for messages that fall through to default.
class ComboBoxControl : public Control {
public:
    ComboBoxControl(QComboBox* box, bool sorted) : box_(box), sorted_(sorted) {}

    LRESULT Handle(WindowPart&, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        const int count = box_->count();
        switch (message) {
            case CB_ADDSTRING:
                // A sorted box inserts after every entry that compares lower or equal. With "a",
                // "B", "c", adding "b" lands at index 2, after "B".
                return Insert(sorted_ ? SortedPosition(TextArg(lParam)) : count, TextArg(lParam));
            case CB_INSERTSTRING: {
                // Going through intptr_t turns a WPARAM of -1 into -1, which appends. An index
                // past the end is refused.
                const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
                if (index > count) {
                    return CB_ERR;
                }
                return Insert(index < 0 ? count : index, TextArg(lParam));
            }
            case CB_DELETESTRING: {
                const int index = static_cast<int>(wParam);
                if (index < 0 || index >= count) {
                    return CB_ERR;
                }
                Quietly([&] { box_->removeItem(index); });
                // Returns the number of strings left.
                return box_->count();
            }
            case CB_RESETCONTENT:
                Quietly([&] { box_->clear(); });
                return 0;
            case CB_GETCOUNT:
                return count;
            case CB_GETCURSEL:
                return box_->currentIndex() < 0 ? CB_ERR : box_->currentIndex();
            case CB_SETCURSEL: {
                const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
                if (index < 0 || index >= count) {
                    // An out-of-range index clears the selection as well as returning CB_ERR.
                    Quietly([&] { box_->setCurrentIndex(-1); });
                    return CB_ERR;
                }
                Quietly([&] { box_->setCurrentIndex(index); });
                return index;
            }
            case CB_GETLBTEXT: {
                const int index = static_cast<int>(wParam);
                if (index < 0 || index >= count || lParam == 0) {
                    return CB_ERR;
                }
                const std::u16string s = box_->itemText(index).toStdU16String();
                // The caller sized the buffer with CB_GETLBTEXTLEN.
                auto* out = reinterpret_cast<LPWSTR>(lParam);
                // The copy is not bounded; the caller's buffer must hold s.size() + 1 units.
                std::copy(s.begin(), s.end(), out);
                out[s.size()] = 0;
                return static_cast<LRESULT>(s.size());
            }
            case CB_GETLBTEXTLEN: {
                const int index = static_cast<int>(wParam);
                if (index < 0 || index >= count) {
                    return CB_ERR;
                }
                return static_cast<LRESULT>(box_->itemText(index).toStdU16String().size());
            }
            case CB_FINDSTRING:
                return Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam), false);
            case CB_FINDSTRINGEXACT:
                return Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam), true);
            case CB_SELECTSTRING: {
                const LRESULT found =
                    Find(static_cast<int>(static_cast<std::intptr_t>(wParam)), TextArg(lParam), false);
                if (found != CB_ERR) {
                    Quietly([&] { box_->setCurrentIndex(static_cast<int>(found)); });
                }
                return found;
            }
            case WM_GETTEXT: {
                if (wParam == 0 || lParam == 0) {
                    return 0;
                }
                // wParam is the capacity including the terminator, and the copied length is
                // returned.
                return static_cast<LRESULT>(text::Copy(reinterpret_cast<LPWSTR>(lParam), wParam,
                                                       box_->currentText().toStdU16String()));
            }
            case WM_GETTEXTLENGTH:
                return static_cast<LRESULT>(box_->currentText().toStdU16String().size());
            default:
                handled = false;
                return 0;
        }
    }

    void ApplyFont(const QFont& font) override { box_->setFont(font); }

    int FittedHeight(int requested) const override {
        // The box gets one text line plus 8 pixels; a smaller request is kept as it is.
        const int shown = QFontMetrics(box_->font()).height() + 8;
        return std::min(requested, shown);
    }

private:
    template <class F>
    void Quietly(F change) {
        // Changes made by messages send no notification.
        const bool blocked = box_->blockSignals(true);
        change();
        box_->blockSignals(blocked);
    }

    int SortedPosition(const std::u16string& s) const {
        int i = 0;
        while (i < box_->count() && text::CompareNoCase(box_->itemText(i).toStdU16String(), s) <= 0) {
            ++i;
        }
        return i;
    }

    LRESULT Insert(int index, const std::u16string& s) {
        Quietly([&] {
            const int selected = box_->currentIndex();
            box_->insertItem(index, QString::fromStdU16String(s));
            // Inserting never selects: a box with no selection keeps none.
            if (selected < 0) {
                // This undoes any selection Qt made while inserting.
                box_->setCurrentIndex(-1);
            }
        });
        // For an append this is the count before the insert.
        return index;
    }

    LRESULT Find(int start, const std::u16string& wanted, bool exact) const {
        const int count = box_->count();
        if (count == 0) {
            return CB_ERR;
        }
        // The search starts after start and wraps; an out-of-range start such as -1 begins at 0.
        // With 5 items and start 3 the order is 4, 0, 1, 2, 3. Exact matches ignore case too.
        const int first = (start < 0 || start >= count) ? 0 : start + 1;
        for (int n = 0; n < count; ++n) {
            const int i = (first + n) % count;
            const std::u16string s = box_->itemText(i).toStdU16String();
            if (exact ? text::CompareNoCase(s, wanted) == 0 : HasPrefixNoCase(s, wanted)) {
                return i;
            }
        }
        return CB_ERR;
    }

    QComboBox* box_;
    bool sorted_;
};

}  // namespace

QWidget* CreateComboBoxWidget(WindowPart& part, QWidget* parent) {
    auto* box = new QComboBox(parent);
    // Only CBS_DROPDOWN in the low two style bits makes the box editable.
    box->setEditable((part.style & 0x3) == CBS_DROPDOWN);
    box->setInsertPolicy(QComboBox::NoInsert);
    HWND window = part.handle;
    // Only the user's choice notifies, as on the device.
    QObject::connect(box, QOverload<int>::of(&QComboBox::activated), box, [window](int) {
        if (WindowPart* p = PartOf(window)) {
            NotifyCommand(*p, CBN_SELCHANGE);
        }
    });
    // Whether the box is sorted is fixed here from CBS_SORT.
    part.control = std::make_unique<ComboBoxControl>(box, (part.style & CBS_SORT) != 0);
    return box;
}

}  // namespace ui
