// The list view: a Qt tree widget without branches, in report view (columns with a header) or
// small-icon view (one column, no header). Items carry text per column, an image of the small
// image list and an lParam; selection is Qt's. A sorted list inserts by the device's
// case-insensitive order of the item text. NM_CLICK reaches the parent after the user's tap.
// A list with LVS_OWNERDATA is another control (ListViewOwnerData.cpp).
#include <QHeaderView>
#include <QTreeWidget>

#include "platform/text.h"
#include "shell/ImageListInternal.h"
#include "ui/Control.h"
#include "ui/ListViewOwnerData.h"
#include "ui/ListViewTaps.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

// The image index and lParam of each row are stored as extra data roles on column 0, above
// Qt::UserRole. Qt's own roles and the column text therefore stay untouched.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kParamRole = Qt::UserRole + 2;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

class ListViewControl : public Control {
public:
    ListViewControl(QTreeWidget* tree, DWORD style) : tree_(tree), style_(style) {}

    // handled is set up front, and only the default case clears it, so any message not listed here
    // is reported as not handled.
    LRESULT Handle(WindowPart&, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        handled = true;
        switch (message) {
            case LVM_SETBKCOLOR:
            // Both messages set the same Base palette colour, so the text background always
            // matches the list background.
            case LVM_SETTEXTBKCOLOR: {
                QPalette pal = tree_->palette();
                pal.setColor(QPalette::Base, ToQColor(static_cast<COLORREF>(lParam)));
                tree_->setPalette(pal);
                return TRUE;
            }
            case LVM_SETTEXTCOLOR: {
                QPalette pal = tree_->palette();
                pal.setColor(QPalette::Text, ToQColor(static_cast<COLORREF>(lParam)));
                tree_->setPalette(pal);
                return TRUE;
            }
            case LVM_GETIMAGELIST:
                // Any wParam other than LVSIL_SMALL addresses the normal image list.
                return reinterpret_cast<LRESULT>(wParam == static_cast<WPARAM>(LVSIL_SMALL) ? small_
                                                                                            : normal_);
            case LVM_SETIMAGELIST: {
                HIMAGELIST& slot = wParam == static_cast<WPARAM>(LVSIL_SMALL) ? small_ : normal_;
                HIMAGELIST previous = slot;
                slot = reinterpret_cast<HIMAGELIST>(lParam);
                // Replacing either list redraws the icon of every row, since ApplyIcon reads the
                // list each time it runs.
                RefreshIcons();
                return reinterpret_cast<LRESULT>(previous);
            }
            case LVM_GETITEMCOUNT:
                return tree_->topLevelItemCount();
            case LVM_DELETEITEM: {
                const int index = static_cast<int>(wParam);
                if (index < 0 || index >= tree_->topLevelItemCount()) {
                    return FALSE;
                }
                // The tree's signals are blocked, so removing a selected or current row emits no
                // selection or current-item signals.
                Quietly([&] { delete tree_->takeTopLevelItem(index); });
                return TRUE;
            }
            case LVM_DELETEALLITEMS:
                Quietly([&] { tree_->clear(); });
                return TRUE;
            case LVM_INSERTITEMW:
                return Insert(reinterpret_cast<const LVITEMW*>(lParam));
            case LVM_SETITEMW:
                return SetItem(reinterpret_cast<const LVITEMW*>(lParam));
            case LVM_GETITEMW:
                return GetItem(reinterpret_cast<LVITEMW*>(lParam));
            case LVM_SETITEMTEXTW: {
                auto* item = reinterpret_cast<const LVITEMW*>(lParam);
                // wParam selects the row and iSubItem the column. An out-of-range row or a null
                // item changes nothing.
                QTreeWidgetItem* row = Row(static_cast<int>(wParam));
                if (row == nullptr || item == nullptr) {
                    return FALSE;
                }
                row->setText(item->iSubItem,
                             item->pszText != nullptr ? QString::fromUtf16(item->pszText) : QString());
                return TRUE;
            }
            case LVM_GETITEMTEXTW: {
                auto* item = reinterpret_cast<LVITEMW*>(lParam);
                QTreeWidgetItem* row = Row(static_cast<int>(wParam));
                // Returns 0 without writing when the row is out of range or there is no buffer
                // with room.
                if (row == nullptr || item == nullptr || item->pszText == nullptr || item->cchTextMax <= 0) {
                    return 0;
                }
                return static_cast<LRESULT>(text::Copy(item->pszText,
                                                       static_cast<std::size_t>(item->cchTextMax),
                                                       row->text(item->iSubItem).toStdU16String()));
            }
            case LVM_INSERTCOLUMNW:
                return InsertColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMNW*>(lParam));
            case LVM_SETCOLUMNWIDTH:
                tree_->setColumnWidth(static_cast<int>(wParam), static_cast<int>(lParam));
                return TRUE;
            case LVM_SETITEMSTATE:
                // wParam goes through intptr_t so that a WPARAM of -1 stays -1, which SetState
                // takes to mean every row.
                return SetState(static_cast<int>(static_cast<std::intptr_t>(wParam)),
                                reinterpret_cast<const LVITEMW*>(lParam));
            case LVM_GETITEMSTATE: {
                QTreeWidgetItem* row = Row(static_cast<int>(wParam));
                if (row == nullptr) {
                    return 0;
                }
                // Only the selected and focused bits are tracked. lParam masks which of them are
                // reported.
                UINT state = row->isSelected() ? LVIS_SELECTED : 0;
                if (tree_->currentItem() == row) {
                    state |= LVIS_FOCUSED;
                }
                return static_cast<LRESULT>(state & static_cast<UINT>(lParam));
            }
            case LVM_GETSELECTEDCOUNT: {
                int n = 0;
                for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
                    n += tree_->topLevelItem(i)->isSelected() ? 1 : 0;
                }
                return n;
            }
            case LVM_GETNEXTITEM:
                // The same cast through intptr_t keeps a start of -1, which means searching from
                // row 0.
                return NextItem(static_cast<int>(static_cast<std::intptr_t>(wParam)),
                                static_cast<UINT>(lParam));
            case LVM_ENSUREVISIBLE: {
                if (QTreeWidgetItem* row = Row(static_cast<int>(wParam))) {
                    tree_->scrollToItem(row);
                    return TRUE;
                }
                return FALSE;
            }
            default:
                handled = false;
                return 0;
        }
    }

    void ApplyFont(const QFont& font) override { tree_->setFont(font); }

private:
    template <class F>
    void Quietly(F change) {
        // The earlier blocking state is restored, not simply cleared, so nested Quietly calls
        // leave the outer call's block in place.
        const bool blocked = tree_->blockSignals(true);
        change();
        tree_->blockSignals(blocked);
    }

    QTreeWidgetItem* Row(int index) const {
        return index >= 0 && index < tree_->topLevelItemCount() ? tree_->topLevelItem(index) : nullptr;
    }

    // A row inserted without LVIF_IMAGE stores -1 and gets an empty icon. Icon view draws from the
    // normal list, and every other view draws from the small list.
    void ApplyIcon(QTreeWidgetItem* row) const {
        const int image = row->data(0, kImageRole).toInt();
        HIMAGELIST list = (style_ & LVS_TYPEMASK) == LVS_ICON ? normal_ : small_;
        const QImage pixels =
            list != nullptr && image >= 0 ? imagelist_internal::Image(list, image) : QImage();
        row->setIcon(0, pixels.isNull() ? QIcon() : QIcon(QPixmap::fromImage(pixels)));
    }

    void RefreshIcons() const {
        for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
            ApplyIcon(tree_->topLevelItem(i));
        }
    }

    LRESULT Insert(const LVITEMW* item) {
        if (item == nullptr) {
            return -1;
        }
        const QString label = (item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr
                                  ? QString::fromUtf16(item->pszText)
                                  : QString();
        // An unsorted list clamps the index. For example, iItem 99 with 3 rows appends at 3, and a
        // negative iItem inserts at 0.
        int index = std::clamp(item->iItem, 0, tree_->topLevelItemCount());
        if ((style_ & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) != 0) {
            // After every item of equal text, found by halving: a folder of thousands of files
            // is listed one insert at a time.
            const bool ascending = (style_ & LVS_SORTASCENDING) != 0;
            const std::u16string key = label.toStdU16String();
            int low = 0;
            int high = tree_->topLevelItemCount();
            // Finds an upper bound: the search moves past equal texts. For example, ascending over
            // "apple", "Banana" and "cherry", inserting "banana" compares equal at 1, moves low to
            // 2, stops at "cherry", and lands at index 2.
            while (low < high) {
                const int middle = low + (high - low) / 2;
                const int order =
                    text::CompareNoCase(tree_->topLevelItem(middle)->text(0).toStdU16String(), key);
                if (ascending ? order > 0 : order < 0) {
                    high = middle;
                } else {
                    low = middle + 1;
                }
            }
            index = low;
        }
        auto* row = new QTreeWidgetItem;
        row->setText(0, label);
        // Missing LVIF_IMAGE and LVIF_PARAM fields are stored as -1 and 0, so GetItem always has
        // values to return.
        row->setData(0, kImageRole, (item->mask & LVIF_IMAGE) != 0 ? item->iImage : -1);
        row->setData(0, kParamRole,
                     QVariant::fromValue<qlonglong>((item->mask & LVIF_PARAM) != 0 ? item->lParam : 0));
        Quietly([&] {
            tree_->insertTopLevelItem(index, row);
            if ((item->mask & LVIF_STATE) != 0 && (item->stateMask & LVIS_SELECTED) != 0) {
                row->setSelected((item->state & LVIS_SELECTED) != 0);
            }
        });
        // The icon is set outside Quietly, after the row is in the tree.
        ApplyIcon(row);
        // Returns the row's actual position. In a sorted list this can differ from the iItem that
        // was asked for.
        return index;
    }

    LRESULT SetItem(const LVITEMW* item) {
        QTreeWidgetItem* row = item != nullptr ? Row(item->iItem) : nullptr;
        if (row == nullptr) {
            return FALSE;
        }
        if ((item->mask & LVIF_TEXT) != 0) {
            row->setText(item->iSubItem,
                         item->pszText != nullptr ? QString::fromUtf16(item->pszText) : QString());
        }
        // Text can go to any column, but the image and lParam belong to the item and are set only
        // through sub-item 0.
        if (item->iSubItem == 0 && (item->mask & LVIF_IMAGE) != 0) {
            row->setData(0, kImageRole, item->iImage);
            ApplyIcon(row);
        }
        if (item->iSubItem == 0 && (item->mask & LVIF_PARAM) != 0) {
            row->setData(0, kParamRole, QVariant::fromValue<qlonglong>(item->lParam));
        }
        if ((item->mask & LVIF_STATE) != 0) {
            SetState(item->iItem, item);
        }
        return TRUE;
    }

    LRESULT GetItem(LVITEMW* item) const {
        QTreeWidgetItem* row = item != nullptr ? Row(item->iItem) : nullptr;
        if (row == nullptr) {
            return FALSE;
        }
        if ((item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0) {
            text::Copy(item->pszText, static_cast<std::size_t>(item->cchTextMax),
                       row->text(item->iSubItem).toStdU16String());
        }
        if ((item->mask & LVIF_IMAGE) != 0) {
            // The image and lParam are read from column 0 whatever iSubItem says.
            item->iImage = row->data(0, kImageRole).toInt();
        }
        if ((item->mask & LVIF_PARAM) != 0) {
            item->lParam = static_cast<LPARAM>(row->data(0, kParamRole).toLongLong());
        }
        if ((item->mask & LVIF_STATE) != 0) {
            UINT state = row->isSelected() ? LVIS_SELECTED : 0;
            if (tree_->currentItem() == row) {
                state |= LVIS_FOCUSED;
            }
            item->state = state & item->stateMask;
        }
        return TRUE;
    }

    LRESULT InsertColumn(int index, const LVCOLUMNW* column) {
        if (column == nullptr) {
            return -1;
        }
        // columns_ mirrors the header labels, because setHeaderLabels replaces the labels all at
        // once on every insert.
        const int count = columns_.size();
        index = std::clamp(index, 0, count);
        columns_.insert(index, (column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr
                                   ? QString::fromUtf16(column->pszText)
                                   : QString());
        // The tree keeps at least one column, so a list with no inserted columns still shows its
        // item text.
        tree_->setColumnCount(std::max(1, static_cast<int>(columns_.size())));
        tree_->setHeaderLabels(columns_);
        if ((column->mask & LVCF_WIDTH) != 0) {
            // The width goes to the clamped index, which is the same index that is returned.
            tree_->setColumnWidth(index, column->cx);
        }
        return index;
    }

    LRESULT SetState(int index, const LVITEMW* item) {
        if (item == nullptr) {
            return FALSE;
        }
        // The same change is applied either to one row or, for index -1, to every row.
        auto apply = [&](QTreeWidgetItem* row) {
            if ((item->stateMask & LVIS_SELECTED) != 0) {
                // A single-selection list keeps one selected item: selecting one deselects the
                // rest. (Index -1 addresses every item at once and is left as asked.)
                if (index != -1 && (style_ & LVS_SINGLESEL) != 0 && (item->state & LVIS_SELECTED) != 0) {
                    tree_->clearSelection();
                }
                row->setSelected((item->state & LVIS_SELECTED) != 0);
            }
            if ((item->stateMask & LVIS_FOCUSED) != 0 && (item->state & LVIS_FOCUSED) != 0) {
                // NoUpdate moves the current item without touching the selection, so focus and
                // selection stay independent, as they do in the device's list view.
                tree_->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
            }
        };
        bool ok = true;
        Quietly([&] {
            if (index == -1) {
                for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
                    apply(tree_->topLevelItem(i));
                }
            } else if (QTreeWidgetItem* row = Row(index)) {
                apply(row);
            } else {
                // An index outside the rows, other than -1, changes nothing and returns FALSE.
                ok = false;
            }
        });
        return ok ? TRUE : FALSE;
    }

    LRESULT NextItem(int start, UINT flags) const {
        // The search starts after start, or at row 0 when start is negative. When both flags are
        // set, the row must be selected and current. With neither flag set, the next row is
        // returned. Gives -1 when no row matches.
        for (int i = start < 0 ? 0 : start + 1; i < tree_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = tree_->topLevelItem(i);
            if ((flags & LVNI_SELECTED) != 0 && !row->isSelected()) {
                continue;
            }
            if ((flags & LVNI_FOCUSED) != 0 && tree_->currentItem() != row) {
                continue;
            }
            return i;
        }
        return -1;
    }

    QTreeWidget* tree_;
    DWORD style_;
    QStringList columns_;
    // These are set through LVM_SETIMAGELIST, and ApplyIcon reads them whenever a row's icon is
    // drawn.
    HIMAGELIST small_ = nullptr;
    HIMAGELIST normal_ = nullptr;
};

}  // namespace

QWidget* CreateListViewWidget(WindowPart& part, QWidget* parent) {
    // An owner-data list is built by a different control, so none of this class's messages reach
    // it.
    if ((part.style & LVS_OWNERDATA) != 0) {
        return CreateOwnerDataListView(part, parent);
    }
    auto* tree = new QTreeWidget(parent);
    // With no root decoration and no expanding, the tree acts as a flat list of top-level rows,
    // which is the only level Row and the handlers use.
    tree->setRootIsDecorated(false);
    tree->setItemsExpandable(false);
    tree->setUniformRowHeights(true);
    tree->setIconSize(QSize(16, 16));
    tree->setColumnCount(1);
    tree->setSelectionMode((part.style & LVS_SINGLESEL) != 0 ? QAbstractItemView::SingleSelection
                                                             : QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    const DWORD view = part.style & LVS_TYPEMASK;
    // The header shows only in report view and only without LVS_NOCOLUMNHEADER.
    tree->setHeaderHidden(view != LVS_REPORT || (part.style & LVS_NOCOLUMNHEADER) != 0);
    tree->header()->setStretchLastSection(false);
    tree->setFrameShape(QFrame::Box);
    ReportTaps(tree, part.handle);
    // The control is given the window's style at creation, so its sorting, single selection and
    // view type stay as they were when the list was created.
    part.control = std::make_unique<ListViewControl>(tree, part.style);
    return tree;
}

}  // namespace ui
