// The result list as assistive technology sees it, as Qt's own list views show themselves: a
// list (with the table interface) whose children are its rows, each a list item named with its
// line and carrying its selected, focused and visible states. A row's interface is made when
// it is first asked for and kept here until the rows go (modelChange, as Qt's item views keep
// theirs); nothing is made for rows nobody asks about.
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

private:
    ResultListWidget* List() const;
    // The row's registered interface, made once and kept while the row exists.
    QAccessible::Id RowId(std::int64_t row) const;
    void DropRows() const;

    mutable std::unordered_map<std::int64_t, QAccessible::Id> rows_;
    // The list's rows generation the interfaces were made for: a new run's rows are others,
    // also where no model change was told (nobody listening).
    mutable std::int64_t generation_ = 0;
};

}  // namespace halvory::qt
