// List1: the result lines in one column, painted straight from the line store. Every row has
// the same height, so a paint draws only the rows in view and a new line costs nothing until
// the list is told how many rows it shows. No horizontal extent: a line wider than the list is
// cut at its right edge. The last row in view may be cut at the bottom edge.
//
// The vertical scroll bar's value is the first row in view. One row is current: it is shown
// highlighted and moved by a click or by the arrow, page, Home and End keys, which keep it in
// view.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <cstdint>
#include <string_view>

namespace halvory::qt {

class LineStore;

class ResultListWidget final : public QAbstractScrollArea {
    Q_OBJECT

public:
    // The rows painted by one paint: first and one past the last.
    struct RowSpan {
        std::int64_t first = 0;
        std::int64_t end = 0;
    };

    ResultListWidget(const LineStore& lines, QWidget* parent);

    // Shows the store's first `rows` lines (at most the store's count); the others stay
    // unshown until the next call.
    void ShowRows(std::int64_t rows);
    // Scrolls so that the last row shown is in view at the bottom.
    void ScrollToEnd();

    std::int64_t RowCount() const { return rows_; }
    // The row's bytes as stored (a name need not be valid UTF-8), and as shown.
    std::string_view LineBytes(std::int64_t row) const;
    QString LineText(std::int64_t row) const;

    int RowHeight() const { return rowHeight_; }
    std::int64_t FirstVisibleRow() const;
    // Rows that fit in the view whole; at least one.
    int WholeVisibleRows() const;
    // -1 while no row is current.
    std::int64_t CurrentRow() const { return current_; }
    RowSpan LastPaintedRows() const { return lastPainted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateScrollRange();
    // Makes the row current and scrolls just enough to bring it into view.
    void MoveCurrentTo(std::int64_t row);

    const LineStore& lines_;
    std::int64_t rows_ = 0;
    std::int64_t current_ = -1;
    int rowHeight_ = 1;
    RowSpan lastPainted_;
};

}  // namespace halvory::qt
