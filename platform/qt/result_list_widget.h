// List1: the result lines in one column, painted straight from the line store. Every row has
// the same height, so a paint draws only the rows in view and a new line costs nothing until
// the list is told how many rows it shows. No horizontal extent: a line wider than the list
// loses the middle of its folder part (results/text_elision.h), and shows whole as a tooltip
// and to assistive technology. The last row in view may be cut at the bottom edge.
//
// The vertical scroll bar's value is the first row in view. The selection follows the gestures
// of results/list_selection.h; the current row is kept in view. Enter or a double-click opens
// the current row; the Menu key, Shift+F10 and a right-click open the commands on it
// (results/result_menu.h); Ctrl+C copies the selected rows, Ctrl+Shift+C their Linux paths;
// selected rows can be dragged out.
#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "results/list_selection.h"
#include "results/result_menu.h"
#include "results/text_elision.h"

namespace halvory::results {
class LineStore;
}

namespace halvory::qt {

class ResultActions;
class TextLayouts;

class ResultListWidget final : public QAbstractScrollArea {
    Q_OBJECT

public:
    // The rows painted by one paint: first and one past the last.
    struct RowSpan {
        std::int64_t first = 0;
        std::int64_t end = 0;
    };

    ResultListWidget(const results::LineStore& lines, ResultActions& actions, QWidget* parent);

    // Shows the store's first `rows` lines (at most the store's count); the others stay
    // unshown until the next call. Fewer rows than before (a cleared list) clear the selection.
    void ShowRows(std::int64_t rows);
    // Scrolls so that the last row shown is in view at the bottom.
    void ScrollToEnd();

    std::int64_t RowCount() const { return rows_; }
    // What the list's commands act through.
    ResultActions& Actions() { return actions_; }
    // The row's bytes as stored (a name need not be valid UTF-8), and as shown.
    std::string_view LineBytes(std::int64_t row) const;
    QString LineText(std::int64_t row) const;
    // The row as painted in the list's width.
    QString ShownText(std::int64_t row) const;

    int RowHeight() const { return rowHeight_; }
    std::int64_t FirstVisibleRow() const;
    // Rows that fit in the view whole; at least one.
    int WholeVisibleRows() const;
    // The row's place in the viewport (it may lie outside it).
    QRect RowRect(std::int64_t row) const;
    // -1 while no row is current.
    std::int64_t CurrentRow() const { return selection_.Current(); }
    std::int64_t AnchorRow() const { return selection_.Anchor(); }
    const results::RowSelection& Selection() const { return selection_.Selected(); }
    // The selected rows' bytes, in order.
    std::vector<std::string_view> SelectedLines() const;
    RowSpan LastPaintedRows() const { return lastPainted_; }
    // The commands' menu while it is open.
    QMenu* ContextMenu() const { return menu_; }

    // What assistive technology reads and changes (the list's accessible interface).
    void SetCurrentRow(std::int64_t row);
    void SelectRow(std::int64_t row, bool selected);
    // Counts the times the rows went (a new run), so that what was made for them goes too.
    std::int64_t RowsGeneration() const { return rowsGeneration_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateScrollRange();
    // The style's own focus frame, as on the background it is drawn over.
    void DrawFocusFrame(QPainter& painter, const QRect& rect,
                        QPalette::ColorRole background) const;
    results::ListView View() const;
    // The row as shown in width: the middle of its folder part elided where it is too wide.
    std::string ShownRow(std::int64_t row, int width, TextLayouts& layouts) const;
    // Shows what a gesture changed: the current row brought into view, the new state painted
    // and told to assistive technology.
    void Show(const results::GestureEffect& effect);
    // Has a screen reader say how many rows a range gesture left selected.
    void TellSelectionCount();
    // Scrolls just enough to bring the current row into view.
    void RevealCurrent();
    // The row at a point of the viewport, or -1.
    std::int64_t RowAt(QPoint point) const;
    enum class MenuOpenedBy { Mouse, Keyboard };
    void OpenMenu(QPoint viewportPos, MenuOpenedBy openedBy);
    void Carry(results::ResultCommand command);
    void OpenCurrent();
    void CopySelection();
    void StartDrag();

    const results::LineStore& lines_;
    ResultActions& actions_;
    std::int64_t rows_ = 0;
    std::int64_t rowsGeneration_ = 0;
    results::ListSelection selection_;
    int rowHeight_ = 1;
    RowSpan lastPainted_;
    QPoint pressPos_;  // where a drag may start from
    QPointer<QMenu> menu_;
};

}  // namespace halvory::qt
