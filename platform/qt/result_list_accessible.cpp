/*
 * Presents a virtual result list to assistive technology as a tree that also answers table
 * queries, one column wide. Row objects are made when a client first asks for them, registered
 * with Qt's accessibility cache and kept by id until the list's row generation changes or the
 * list's own interface goes. Positional, focus and selection queries end in the same child lookup,
 * so a row keeps one object within a generation. A separate notice object carries spoken messages;
 * it names the list as its parent but is not counted among its children.
 */
#include "platform/qt/result_list_accessible.h"

#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <limits>

#include "platform/qt/result_list_widget.h"

namespace halvory::qt {

namespace {

// Qt's accessibility calls use int while rows are 64-bit, so larger values stop at the int
// maximum: 3,000,000,000 becomes 2,147,483,647. Only the upper end is limited; a negative value
// must already fit.
int ToInt(std::int64_t value) {
    return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
}

// What a row and the list's notification share: a leaf below the list, with no object of its
// own.
class ListLeafAccessible : public QAccessibleInterface {
public:
    explicit ListLeafAccessible(ResultListWidget* list) : list_(list) {}

    // With no QObject behind it, Qt cannot find or drop this interface through an object's
    // lifetime. It is reached by its registered id, and ResultListAccessible must delete it.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(list_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    // Becomes null when the widget is destroyed, so a leaf that a client still holds can report
    // itself invalid instead of reading a dead list.
    QPointer<ResultListWidget> list_;
};

// Stores only the list and a row number. Text, position and selection are read from the widget at
// each call, so scrolling or selecting needs no update here.
class ResultRowAccessible final : public ListLeafAccessible,
                                  public QAccessibleTableCellInterface {
public:
    ResultRowAccessible(ResultListWidget* list, std::int64_t row)
        : ListLeafAccessible(list), row_(row) {}

    bool isValid() const override { return list_ && row_ < list_->RowCount(); }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value)) return {};
        return list_->LineText(row_);
    }
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect local = list_->RowRect(row_);
        // RowRect is relative to the viewport, while accessibility clients expect screen
        // coordinates.
        return QRect(list_->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    // A tree item is also what makes Qt's bridge mark the row transient, so that no client
    // keeps its states past a change.
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.multiSelectable = true;
        s.extSelectable = true;
        s.selected = list_->Selection().Contains(row_);
        // The current row counts as focused only while the list itself has keyboard focus.
        s.focused = list_->hasFocus() && list_->CurrentRow() == row_;
        const std::int64_t first = list_->FirstVisibleRow();
        // The row just past the whole ones may be partly in view, so it still counts as visible.
        // With first 10 and 5 whole rows, rows 10 to 15 are visible and row 16 is offscreen.
        if (row_ < first || row_ > first + list_->WholeVisibleRows()) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) {
            // The cast must come before the conversion to void*: the cell interface is a second
            // base class, and its address differs from that of the object's first base.
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return nullptr;
    }

    bool isSelected() const override { return isValid() && list_->Selection().Contains(row_); }
    int columnExtent() const override { return 1; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowExtent() const override { return 1; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int rowIndex() const override { return ToInt(row_); }
    QAccessibleInterface* table() const override { return parent(); }

    std::int64_t Row() const { return row_; }
    const ResultListWidget* List() const { return list_; }

private:
    std::int64_t row_;
};

// A notification of the list's, with no widget of its own: a screen reader speaks it as it shows.
class ListNoticeAccessible final : public ListLeafAccessible {
public:
    using ListLeafAccessible::ListLeafAccessible;

    void SetText(const QString& text) { text_ = text; }

    bool isValid() const override { return !list_.isNull(); }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? text_ : QString();
    }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) s.invalid = true;
        return s;
    }

private:
    QString text_;
};

}  // namespace

ResultListAccessible::ResultListAccessible(ResultListWidget* list)
    : QAccessibleWidget(list, QAccessible::Tree), generation_(list->RowsGeneration()) {}

ResultListAccessible::~ResultListAccessible() {
    DropRows();
    if (notice_ != 0) QAccessible::deleteAccessibleInterface(notice_);
}

// The notice is registered at the first message and reused for later ones, so a new message
// replaces the text of the last.
void ResultListAccessible::Notify(const QString& text) {
    if (notice_ == 0) {
        notice_ = QAccessible::registerAccessibleInterface(new ListNoticeAccessible(List()));
    }
    auto* notice = static_cast<ListNoticeAccessible*>(QAccessible::accessibleInterface(notice_));
    // The text goes in before the event is sent, because a client may read the name while handling
    // it.
    notice->SetText(text);
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

// Deletes the row objects through the cache that owns them. Interface pointers handed out earlier
// are dangling afterwards; a later request for the same row registers a new object under a new id.
void ResultListAccessible::DropRows() const {
    for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
    rows_.clear();
}

QAccessible::Id ResultListAccessible::RowId(std::int64_t row) const {
    // A query can arrive after the rows have changed but before a reset event does, so the
    // generation is compared on each lookup and old row objects go before one could be returned.
    if (generation_ != List()->RowsGeneration()) {
        DropRows();
        generation_ = List()->RowsGeneration();
    }
    const auto found = rows_.find(row);
    if (found != rows_.end()) return found->second;
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(
        new ResultRowAccessible(List(), row));
    rows_.emplace(row, id);
    return id;
}

void ResultListAccessible::modelChange(QAccessibleTableModelChangeEvent* event) {
    // Rows are only ever added at the end, or all go at once.
    if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset) {
        DropRows();
        // Taking over the generation here spares the next RowId from dropping the rows a second
        // time.
        generation_ = List()->RowsGeneration();
    }
}

ResultListWidget* ResultListAccessible::List() const {
    return static_cast<ResultListWidget*>(widget());
}

void* ResultListAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ResultListAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiSelectable = true;
    s.extSelectable = true;
    return s;
}

int ResultListAccessible::childCount() const { return ToInt(List()->RowCount()); }

// Registers the row object if this is the first request for it. The cache keeps ownership, so
// callers must not delete the result.
QAccessibleInterface* ResultListAccessible::child(int index) const {
    if (index < 0 || index >= List()->RowCount()) return nullptr;
    return QAccessible::accessibleInterface(RowId(index));
}

int ResultListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const ResultRowAccessible*>(child);
    // Turns away null, the notice, rows of another list and rows now past the end.
    if (!row || row->List() != List() || !row->isValid()) return -1;
    return ToInt(row->Row());
}

QAccessibleInterface* ResultListAccessible::childAt(int x, int y) const {
    const QPoint local = List()->viewport()->mapFromGlobal(QPoint(x, y));
    // This test also keeps local.y() from being negative in the division below. With first visible
    // row 100, a row height of 20 and y at 45, the row is 100 + 2 = 102.
    if (!List()->viewport()->rect().contains(local)) return nullptr;
    const std::int64_t row = List()->FirstVisibleRow() + local.y() / List()->RowHeight();
    return row < List()->RowCount() ? child(ToInt(row)) : nullptr;
}

QAccessibleInterface* ResultListAccessible::focusChild() const {
    const std::int64_t current = List()->CurrentRow();
    // A negative current row means there is none.
    return List()->hasFocus() && current >= 0 ? child(ToInt(current)) : nullptr;
}

QAccessibleInterface* ResultListAccessible::cellAt(int row, int column) const {
    return column == 0 ? child(row) : nullptr;
}

int ResultListAccessible::selectedCellCount() const { return ToInt(List()->Selection().Count()); }

// Creates an object for each selected row that has none yet, so a large selection makes this
// costly; selectedCellCount needs no objects.
QList<QAccessibleInterface*> ResultListAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    for (int row : selectedRows()) cells.append(child(row));
    return cells;
}

QList<int> ResultListAccessible::selectedRows() const {
    QList<int> rows;
    for (const results::RowSelection::Range& range : List()->Selection().Ranges()) {
        // Ranges exclude their end: first 3 and end 6 give rows 3, 4 and 5.
        for (std::int64_t row = range.first; row < range.end; ++row) rows.append(ToInt(row));
    }
    return rows;
}

bool ResultListAccessible::isRowSelected(int row) const {
    return List()->Selection().Contains(row);
}

// Also makes the row current, whereas unselectRow leaves the current row alone. Both return false
// for a row outside the list and change nothing.
bool ResultListAccessible::selectRow(int row) {
    if (row < 0 || row >= List()->RowCount()) return false;
    List()->SelectRow(row, true);
    List()->SetCurrentRow(row);
    return true;
}

bool ResultListAccessible::unselectRow(int row) {
    if (row < 0 || row >= List()->RowCount()) return false;
    List()->SelectRow(row, false);
    return true;
}

}  // namespace halvory::qt
