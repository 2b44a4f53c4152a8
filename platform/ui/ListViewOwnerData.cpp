/*
 * Implements an owner-data list control on a QTreeView. OwnerDataModel holds only a row count,
 * column labels and a small image list, and fetches each cell's text and image by sending
 * LVN_GETDISPINFOW to the list's parent whenever Qt or a caller asks for them. OwnerDataListView
 * turns list-view messages into calls on that model and on the view's selection model, so
 * selection and focus are kept by Qt rather than stored per row. CreateOwnerDataListView builds
 * the view and model, hooks up tap reporting and hands the control to the WindowPart. The model is
 * a QObject child of the view, so it is deleted with the view.
 */
#include "ui/ListViewOwnerData.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "shell/ImageListInternal.h"
#include "ui/Control.h"
#include "ui/ListViewTaps.h"
#include "ui/WindowPart.h"

namespace ui {
namespace {

// The rows as the view sees them: a count, and cells asked of the list's parent when drawn.
class OwnerDataModel : public QAbstractTableModel {
public:
    OwnerDataModel(HWND list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}

    // The table has no hierarchy: any valid parent index has zero rows, so the tree view draws a
    // flat list.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent) const override {
        // At least one column is reported so rows can be drawn before any LVM_INSERTCOLUMNW. With
        // no columns inserted this returns 1, and column 0 still asks the parent for text.
        return parent.isValid() ? 0 : std::max(1, static_cast<int>(columns_.size()));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) {
            std::u16string text;
            // A failed Ask, because the window part is gone or the row is out of range, gives an
            // empty QVariant and so a blank cell.
            return Ask(index.row(), index.column(), &text, nullptr) ? QString::fromStdU16String(text)
                                                                    : QVariant();
        }
        // Only column 0 carries an icon, and only once a small image list has been set.
        if (role == Qt::DecorationRole && index.column() == 0 && images_ != nullptr) {
            int image = -1;
            if (!Ask(index.row(), 0, nullptr, &image) || image < 0) return {};
            // Rows share a handful of images (one per kind of file): each is turned into an
            // icon once.
            auto [known, added] = icons_.try_emplace(image);
            // try_emplace stores a null QIcon on the first request for an image index. If that
            // image can't be read, the null icon stays cached and is returned for every later row
            // with the same index.
            if (added) {
                const QImage pixels = imagelist_internal::Image(images_, image);
                if (!pixels.isNull()) known->second = QIcon(QPixmap::fromImage(pixels));
            }
            return known->second;
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Sections past the inserted labels have no header text. This includes the fallback column
        // that exists when none were inserted.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < static_cast<int>(columns_.size())) {
            return columns_[static_cast<std::size_t>(section)];
        }
        return {};
    }

    int Rows() const { return rows_; }
    // Negative counts clamp to 0. A model reset, rather than row insertion, makes the view and its
    // selection model drop every row, selection and current index they held.
    void SetRows(int rows) {
        beginResetModel();
        rows_ = std::max(0, rows);
        endResetModel();
    }
    int InsertColumn(int index, const QString& label) {
        // Out-of-range positions are clamped. With 2 columns, index 5 becomes 2 (append) and -1
        // becomes 0. The clamped index is returned so the caller sizes the column that was
        // actually added.
        index = std::clamp(index, 0, static_cast<int>(columns_.size()));
        beginResetModel();
        columns_.insert(columns_.begin() + index, label);
        endResetModel();
        return index;
    }
    HIMAGELIST Images() const { return images_; }
    // The cache is emptied because its icons were cut from the old list. Then column 0 of every
    // row is marked changed so the new icons are fetched when rows are drawn.
    void SetImages(HIMAGELIST images) {
        images_ = images;
        icons_.clear();
        if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, 0), {Qt::DecorationRole});
    }

    // One cell from the parent: its text (up to MAX_PATH units), its image and/or the row's lParam.
    bool Ask(int row, int column, std::u16string* text, int* image, LPARAM* param = nullptr) const {
        // The list's window part is looked up on every call. Once the window is gone, nothing is
        // asked and the call fails.
        WindowPart* part = PartOf(list_);
        if (part == nullptr || row < 0 || row >= rows_) return false;
        char16_t buffer[MAX_PATH] = {};
        NMLVDISPINFOW info{};
        info.hdr.code = LVN_GETDISPINFOW;
        // Only the fields the caller wants are flagged, so the parent fills just those.
        info.item.mask = (text ? LVIF_TEXT : 0) | (image ? LVIF_IMAGE : 0) | (param ? LVIF_PARAM : 0);
        info.item.iItem = row;
        info.item.iSubItem = column;
        info.item.pszText = buffer;
        info.item.cchTextMax = MAX_PATH;
        // iImage starts at -1, so a parent that does not set it reports no image, which data()
        // shows as no icon.
        info.item.iImage = -1;
        NotifyParent(*part, info.hdr);
        if (text) {
            // The parent may point pszText at its own text instead of copying it.
            const char16_t* shown = info.item.pszText != nullptr ? info.item.pszText : buffer;
            *text = shown == buffer ? std::u16string(buffer, std::find(buffer, buffer + MAX_PATH, u'\0'))
                                    : std::u16string(shown);
        }
        if (image) *image = info.item.iImage;
        if (param) *param = info.item.lParam;
        // Returns true whenever the parent was notified, whether or not it filled anything.
        return true;
    }

private:
    HWND list_;
    int rows_ = 0;
    std::vector<QString> columns_;
    HIMAGELIST images_ = nullptr;
    // Mutable because data() is const. Keyed by image index so rows sharing an image share one
    // icon.
    mutable std::map<int, QIcon> icons_;
};

// Alpha is left at the QColor default, fully opaque.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Handles one owner-data list's messages. The model supplies rows and images, and the view's
// selection model supplies selection and focus.
class OwnerDataListView : public Control {
public:
    OwnerDataListView(QTreeView* view, OwnerDataModel* model, DWORD style)
        : view_(view), model_(model), style_(style) {}

    LRESULT Handle(WindowPart&, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        // handled stays true for every message listed below; the default case clears it so other
        // handlers can see the message.
        handled = true;
        // Most of these messages carry a row in wParam. The signed cast keeps -1 (all rows, or
        // search from the start) as -1.
        const int row = static_cast<int>(static_cast<std::intptr_t>(wParam));
        switch (message) {
            // Both background colours map to the one Base role, so the item and text backgrounds
            // can't differ.
            case LVM_SETBKCOLOR:
            case LVM_SETTEXTBKCOLOR:
                SetColour(QPalette::Base, static_cast<COLORREF>(lParam));
                return TRUE;
            case LVM_SETTEXTCOLOR:
                SetColour(QPalette::Text, static_cast<COLORREF>(lParam));
                return TRUE;
            case LVM_GETIMAGELIST:
                // The small list lives in the model and drives the icons. Any other list is only
                // stored in normal_ and handed back; it is never drawn.
                return reinterpret_cast<LRESULT>(wParam == static_cast<WPARAM>(LVSIL_SMALL) ? model_->Images()
                                                                                            : normal_);
            case LVM_SETIMAGELIST: {
                if (wParam != static_cast<WPARAM>(LVSIL_SMALL)) {
                    // As with the small list, the previous handle is returned to the caller.
                    return reinterpret_cast<LRESULT>(
                        std::exchange(normal_, reinterpret_cast<HIMAGELIST>(lParam)));
                }
                HIMAGELIST previous = model_->Images();
                model_->SetImages(reinterpret_cast<HIMAGELIST>(lParam));
                return reinterpret_cast<LRESULT>(previous);
            }
            case LVM_SETITEMCOUNT:
                // wParam is the new count. The model reset discards the current selection and
                // focus.
                model_->SetRows(row);
                return TRUE;
            case LVM_GETITEMCOUNT:
                return model_->Rows();
            case LVM_DELETEALLITEMS:
                model_->SetRows(0);
                return TRUE;
            case LVM_GETITEMW:
                return GetItem(reinterpret_cast<LVITEMW*>(lParam));
            case LVM_SETITEMW: {
                // Only the state is the list's own; text and images are the parent's.
                auto* item = reinterpret_cast<const LVITEMW*>(lParam);
                // An iItem of -1 reaches SetState as every row. Requests without LVIF_STATE fail
                // because text and images can't be stored here.
                return item != nullptr && (item->mask & LVIF_STATE) != 0 ? SetState(item->iItem, item)
                                                                         : FALSE;
            }
            case LVM_GETITEMTEXTW: {
                auto* item = reinterpret_cast<LVITEMW*>(lParam);
                std::u16string text;
                if (item == nullptr || item->pszText == nullptr || item->cchTextMax <= 0 ||
                    !model_->Ask(row, item->iSubItem, &text, nullptr)) {
                    return 0;
                }
                return static_cast<LRESULT>(
                    text::Copy(item->pszText, static_cast<std::size_t>(item->cchTextMax), text));
            }
            case LVM_INSERTCOLUMNW: {
                auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
                // -1 is the failure value; on success the clamped insert position is returned.
                if (column == nullptr) return -1;
                const int at = model_->InsertColumn(
                    static_cast<int>(wParam), (column->mask & LVCF_TEXT) != 0 && column->pszText != nullptr
                                                  ? QString::fromUtf16(column->pszText)
                                                  : QString());
                // Width goes to the clamped position at, which may differ from wParam.
                if ((column->mask & LVCF_WIDTH) != 0) view_->setColumnWidth(at, column->cx);
                return at;
            }
            case LVM_SETCOLUMNWIDTH:
                view_->setColumnWidth(static_cast<int>(wParam), static_cast<int>(lParam));
                return TRUE;
            case LVM_SETITEMSTATE:
                return SetState(row, reinterpret_cast<const LVITEMW*>(lParam));
            case LVM_GETITEMSTATE:
                // lParam masks the states asked about. Asking for LVIS_SELECTED of a focused but
                // unselected row gives 0.
                return Valid(row) ? static_cast<LRESULT>(State(row) & static_cast<UINT>(lParam)) : 0;
            case LVM_GETSELECTEDCOUNT:
                // selectedRows counts rows selected across all columns. Because Rows() spans every
                // column, each selected row counts once.
                return view_->selectionModel()->selectedRows().size();
            case LVM_GETNEXTITEM:
                return NextItem(row, static_cast<UINT>(lParam));
            case LVM_ENSUREVISIBLE:
                if (!Valid(row)) return FALSE;
                view_->scrollTo(model_->index(row, 0));
                return TRUE;
            case LVM_INSERTITEMW:
                return -1;  // an owner-data list has no items of its own: LVM_SETITEMCOUNT
            default:
                handled = false;
                return 0;
        }
    }

    void ApplyFont(const QFont& font) override { view_->setFont(font); }

private:
    bool Valid(int row) const { return row >= 0 && row < model_->Rows(); }

    void SetColour(QPalette::ColorRole role, COLORREF colour) {
        QPalette palette = view_->palette();
        palette.setColor(role, ToQColor(colour));
        view_->setPalette(palette);
    }

    QItemSelection Rows(int first, int last) const {
        // The range spans every column so the row satisfies both isRowSelected and selectedRows.
        return QItemSelection(model_->index(first, 0), model_->index(last, model_->columnCount({}) - 1));
    }

    UINT State(int row) const {
        UINT state = view_->selectionModel()->isRowSelected(row, {}) ? LVIS_SELECTED : 0;
        // Focus is Qt's current index, so only one row can ever report LVIS_FOCUSED.
        if (view_->selectionModel()->currentIndex().row() == row) state |= LVIS_FOCUSED;
        return state;
    }

    LRESULT GetItem(LVITEMW* item) const {
        if (item == nullptr || !Valid(item->iItem)) return FALSE;
        std::u16string text;
        const bool wantsText =
            (item->mask & LVIF_TEXT) != 0 && item->pszText != nullptr && item->cchTextMax > 0;
        const bool wantsImage = (item->mask & LVIF_IMAGE) != 0;
        const bool wantsParam = (item->mask & LVIF_PARAM) != 0;
        // lParam is zeroed first, so a parent that ignores LVIF_PARAM leaves 0 rather than the
        // caller's old value.
        if (wantsParam) item->lParam = 0;
        if (wantsText || wantsImage || wantsParam) {
            model_->Ask(item->iItem, item->iSubItem, wantsText ? &text : nullptr,
                        wantsImage ? &item->iImage : nullptr, wantsParam ? &item->lParam : nullptr);
        }
        if (wantsText) text::Copy(item->pszText, static_cast<std::size_t>(item->cchTextMax), text);
        // Only states in stateMask are reported. With stateMask LVIS_FOCUSED, a selected row reads
        // 0.
        if ((item->mask & LVIF_STATE) != 0) item->state = State(item->iItem) & item->stateMask;
        return TRUE;
    }

    LRESULT SetState(int row, const LVITEMW* item) {
        // A row of -1 means every row; any other row out of range fails.
        if (item == nullptr || (row != -1 && !Valid(row))) return FALSE;
        QItemSelectionModel* selection = view_->selectionModel();
        if ((item->stateMask & LVIS_SELECTED) != 0) {
            const bool select = (item->state & LVIS_SELECTED) != 0;
            if (row == -1) {
                // Every row at once, as one range: "Select All" of 100,000 rows is one step.
                if (model_->Rows() > 0) {
                    selection->select(Rows(0, model_->Rows() - 1),
                                      select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
                }
            } else {
                // A single-selection list keeps one selected row.
                if (select && (style_ & LVS_SINGLESEL) != 0) selection->clearSelection();
                // For a single-selection list, selecting a row first clears the others.
                // Deselecting leaves the others alone.
                selection->select(Rows(row, row),
                                  select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
            }
        }
        // Focus can only be moved to a row. Clearing LVIS_FOCUSED, or setting it with a row of -1,
        // has no effect.
        if ((item->stateMask & LVIS_FOCUSED) != 0 && (item->state & LVIS_FOCUSED) != 0 && row != -1) {
            // NoUpdate moves the current index without changing the selection.
            selection->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
        }
        return TRUE;
    }

    LRESULT NextItem(int start, UINT flags) const {
        QItemSelectionModel* selection = view_->selectionModel();
        const int focused = selection->currentIndex().isValid() ? selection->currentIndex().row() : -1;
        // A start of -1 searches from row 0; otherwise the search begins after start. With rows 2
        // and 5 selected, NextItem(3, LVNI_SELECTED) returns 5. With both flags set, a row must
        // meet both; with neither set, the next row is returned.
        for (int i = start < 0 ? 0 : start + 1; i < model_->Rows(); ++i) {
            if ((flags & LVNI_SELECTED) != 0 && !selection->isRowSelected(i, {})) continue;
            if ((flags & LVNI_FOCUSED) != 0 && focused != i) continue;
            return i;
        }
        return -1;
    }

    QTreeView* view_;
    OwnerDataModel* model_;
    DWORD style_;
    HIMAGELIST normal_ = nullptr;
};

}  // namespace

QWidget* CreateOwnerDataListView(WindowPart& part, QWidget* parent) {
    auto* view = new QTreeView(parent);
    auto* model = new OwnerDataModel(part.handle, view);
    view->setModel(model);
    // No expand arrows or indentation, so the tree draws as a plain list.
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    // Uniform heights let Qt take every row's height from one row, instead of asking each of a
    // very large number of rows.
    view->setUniformRowHeights(true);
    view->setIconSize(QSize(16, 16));
    view->setSelectionMode((part.style & LVS_SINGLESEL) != 0 ? QAbstractItemView::SingleSelection
                                                             : QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The header shows only in report style and only without LVS_NOCOLUMNHEADER.
    view->setHeaderHidden((part.style & LVS_TYPEMASK) != LVS_REPORT ||
                          (part.style & LVS_NOCOLUMNHEADER) != 0);
    view->header()->setStretchLastSection(false);
    view->setFrameShape(QFrame::Box);
    ReportTaps(view, part.handle);
    // The part owns the control; the view and model stay owned by their Qt parents.
    part.control = std::make_unique<OwnerDataListView>(view, model, part.style);
    return view;
}

}  // namespace ui
