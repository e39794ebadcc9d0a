// The result list as assistive technology sees it: a tree of one level (as Qt's tree view shows
// itself) whose children are its rows, each named with its line and carrying its selected,
// focused and visible states, and whose table interface answers counts, positions and the
// selected rows directly. Not a list: to show a list in braille, Orca 43 asks each row in turn
// whether it has the focus (a bus call a row, 20 s at 20,000 rows), while a tree's rows are
// reached by their index alone, and say "selected" as they become so. A row's interface is made
// when it is first asked for and kept here until the rows go (modelChange, as Qt's item views
// keep theirs); nothing is made for rows nobody asks about.
#pragma once

#include <QAccessibleWidget>
#include <cstdint>
#include <unordered_map>

namespace halvory::qt {

class ResultListWidget;

class ResultListAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ResultListAccessible(ResultListWidget* list);
    ~ResultListAccessible() override;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The table interface: one column, a row a line.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    // Has a screen reader speak the text now, as a notification of the list's: what a gesture
    // did that no row's state tells (Qt's bridge gives the list no selection interface, through
    // which a reader would count the rows selected itself).
    void Notify(const QString& text);

private:
    ResultListWidget* List() const;
    // The row's registered interface, made once and kept while the row exists.
    QAccessible::Id RowId(std::int64_t row) const;
    void DropRows() const;

    mutable std::unordered_map<std::int64_t, QAccessible::Id> rows_;
    // The notification Notify shows, made at its first use.
    QAccessible::Id notice_ = 0;
    // The list's rows generation the interfaces were made for: a new run's rows are others,
    // also where no model change was told (nobody listening).
    mutable std::int64_t generation_ = 0;
};

}  // namespace halvory::qt
