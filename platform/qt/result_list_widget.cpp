#include "platform/qt/result_list_widget.h"

#include <QAccessibleEvent>
#include <QApplication>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>
#include <limits>

#include "platform/qt/accessible_factory.h"
#include "platform/qt/result_actions.h"
#include "platform/qt/result_list_accessible.h"
#include "platform/results/line_store.h"

namespace halvory::qt {

namespace {
// Room before a row's text. Rows are as tall as the font, as in the window system's list box.
constexpr int kTextIndent = 3;
}  // namespace

ResultListWidget::ResultListWidget(const results::LineStore& lines, ResultActions& actions,
                                   QWidget* parent)
    : QAbstractScrollArea(parent), lines_(lines), actions_(actions) {
    InstallAccessibleFactory();
    setObjectName("List1");
    setAccessibleName("Results");
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    rowHeight_ = fontMetrics().height();
    UpdateScrollRange();
}

ResultListWidget::~ResultListWidget() { DropRowAccessibles(); }

void ResultListWidget::ShowRows(std::int64_t rows) {
    // The scroll bar counts rows in an int: lines past that stay stored and counted, unshown.
    rows = std::min({rows, lines_.Count(), std::int64_t{std::numeric_limits<int>::max()}});
    if (rows == rows_) return;
    const std::int64_t before = rows_;
    const std::int64_t first = FirstVisibleRow();
    rows_ = rows;
    if (rows_ < before) {
        // The rows went (a new run): so do the selection, the menu on them and what assistive
        // technology was told of them.
        selection_.Truncate(rows_);
        if (current_ >= rows_) current_ = -1;
        if (anchor_ >= rows_) anchor_ = -1;
        pressRow_ = -1;
        selectOnRelease_ = false;
        if (menu_) menu_->close();
        DropRowAccessibles();
    }
    UpdateScrollRange();
    if (QAccessible::isActive()) {
        // One event a hand-over, never one a row.
        QAccessibleTableModelChangeEvent change(
            this, rows_ < before ? QAccessibleTableModelChangeEvent::ModelReset
                                 : QAccessibleTableModelChangeEvent::RowsInserted);
        if (rows_ > before) {
            change.setFirstRow(static_cast<int>(before));
            change.setLastRow(static_cast<int>(rows_ - 1));
        }
        QAccessible::updateAccessibility(&change);
    }
    // Rows added below the view change nothing in it.
    const std::int64_t pastView = first + WholeVisibleRows() + 1;
    if (rows_ < before || before < pastView) viewport()->update();
}

void ResultListWidget::ScrollToEnd() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

std::string_view ResultListWidget::LineBytes(std::int64_t row) const { return lines_.Line(row); }

QString ResultListWidget::LineText(std::int64_t row) const {
    // Invalid UTF-8 shows as replacement characters; the stored bytes stay as they are.
    const std::string_view line = lines_.Line(row);
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

std::int64_t ResultListWidget::FirstVisibleRow() const { return verticalScrollBar()->value(); }

int ResultListWidget::WholeVisibleRows() const {
    return std::max(1, viewport()->height() / rowHeight_);
}

QRect ResultListWidget::RowRect(std::int64_t row) const {
    const std::int64_t y = (row - FirstVisibleRow()) * rowHeight_;
    const auto clamped = static_cast<int>(std::clamp<std::int64_t>(
        y, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
    return QRect(0, clamped, viewport()->width(), rowHeight_);
}

std::int64_t ResultListWidget::RowAt(QPoint point) const {
    if (point.y() < 0 || point.y() >= viewport()->height()) return -1;
    const std::int64_t row = FirstVisibleRow() + point.y() / rowHeight_;
    return row < rows_ ? row : -1;
}

std::vector<std::string_view> ResultListWidget::SelectedLines() const {
    std::vector<std::string_view> selected;
    selected.reserve(static_cast<std::size_t>(selection_.Count()));
    for (const RowSelection::Range& range : selection_.Ranges()) {
        for (std::int64_t row = range.first; row < range.end; ++row) {
            selected.push_back(lines_.Line(row));
        }
    }
    return selected;
}

void ResultListWidget::UpdateScrollRange() {
    const int whole = WholeVisibleRows();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(whole);
    bar->setRange(0, static_cast<int>(std::max<std::int64_t>(0, rows_ - whole)));
}

void ResultListWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    const std::int64_t first = FirstVisibleRow();
    const std::int64_t from = first + area.top() / rowHeight_;
    const std::int64_t end = std::min(rows_, first + area.bottom() / rowHeight_ + 1);
    const int width = viewport()->width();
    for (std::int64_t row = from; row < end; ++row) {
        const QRect rect(0, static_cast<int>(row - first) * rowHeight_, width, rowHeight_);
        QPalette::ColorRole text = QPalette::Text;
        if (selection_.Contains(row)) {
            painter.fillRect(rect, palette().brush(QPalette::Highlight));
            text = QPalette::HighlightedText;
        }
        painter.setPen(palette().color(text));
        painter.drawText(rect.adjusted(kTextIndent, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, LineText(row));
        // The focus frame marks the current row wherever the selection does not already show it.
        if (row == current_ && hasFocus() &&
            !(selection_.Count() == 1 && selection_.Contains(row))) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = rect;
            focus.backgroundColor =
                palette().color(selection_.Contains(row) ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
    }
    lastPainted_ = {from, std::max(from, end)};
}

void ResultListWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void ResultListWidget::scrollContentsBy(int /*dx*/, int /*dy*/) {
    // Rows are whole units: the view is repainted, a few rows at most.
    viewport()->update();
}

void ResultListWidget::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (rows_ == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selection_.SelectOnly(0, rows_ - 1);
        SelectionChanged();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        OpenCurrent();
        event->accept();
        return;
    }
    if ((key == Qt::Key_Menu && mods == Qt::NoModifier) ||
        (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        OpenMenu(current_ >= 0 ? RowRect(current_).center() : QPoint(0, 0));
        event->accept();
        return;
    }
    if (key == Qt::Key_Space && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        if (current_ < 0) MoveCurrentTo(FirstVisibleRow());
        if (mods == Qt::ControlModifier) {
            selection_.Toggle(current_);
        } else {
            selection_.SelectOnly(current_, current_);
        }
        anchor_ = current_;
        SelectionChanged();
        event->accept();
        return;
    }

    // With no current row the keys move from the first row in view, which Up and Down select.
    const bool none = current_ < 0;
    const std::int64_t from = none ? FirstVisibleRow() : current_;
    const int page = std::max(1, WholeVisibleRows() - 1);
    std::int64_t to;
    switch (key) {
    case Qt::Key_Up: to = none ? from : from - 1; break;
    case Qt::Key_Down: to = none ? from : from + 1; break;
    case Qt::Key_PageUp: to = from - page; break;
    case Qt::Key_PageDown: to = from + page; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = rows_ - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    const bool shift = mods & Qt::ShiftModifier;
    const bool control = mods & Qt::ControlModifier;
    if ((mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    to = std::clamp<std::int64_t>(to, 0, rows_ - 1);
    if (anchor_ < 0) anchor_ = to;
    if (shift && control) {
        selection_.Add(anchor_, to);
    } else if (shift) {
        selection_.SelectOnly(anchor_, to);
    } else if (!control) {
        selection_.SelectOnly(to, to);
        anchor_ = to;
    }
    MoveCurrentTo(to);
    if (!control || shift) SelectionChanged();
    event->accept();
}

void ResultListWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const std::int64_t row = RowAt(pos);
    pressRow_ = -1;
    selectOnRelease_ = false;
    if (event->button() == Qt::RightButton) {
        // As in a file manager: a right-click on a row outside the selection selects it first.
        if (row >= 0) {
            if (!selection_.Contains(row)) {
                selection_.SelectOnly(row, row);
                anchor_ = row;
                SelectionChanged();
            }
            MoveCurrentTo(row);
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    if (row < 0) return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool control = mods & Qt::ControlModifier;
    if (anchor_ < 0) anchor_ = row;
    if (shift && control) {
        selection_.Add(anchor_, row);
    } else if (shift) {
        selection_.SelectOnly(anchor_, row);
    } else if (control) {
        selection_.Toggle(row);
        anchor_ = row;
    } else if (selection_.Contains(row)) {
        selectOnRelease_ = true;
    } else {
        selection_.SelectOnly(row, row);
        anchor_ = row;
    }
    if (!shift && !control) {
        pressRow_ = row;
        pressPos_ = pos;
    }
    MoveCurrentTo(row);
    SelectionChanged();
}

void ResultListWidget::mouseMoveEvent(QMouseEvent* event) {
    if (pressRow_ < 0 || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    if ((event->position().toPoint() - pressPos_).manhattanLength() <
        QApplication::startDragDistance()) {
        return;
    }
    pressRow_ = -1;
    selectOnRelease_ = false;
    StartDrag();
}

void ResultListWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && selectOnRelease_ && pressRow_ >= 0) {
        selection_.SelectOnly(pressRow_, pressRow_);
        anchor_ = pressRow_;
        SelectionChanged();
    }
    pressRow_ = -1;
    selectOnRelease_ = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ResultListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const std::int64_t row = RowAt(event->position().toPoint());
    if (row >= 0) {
        MoveCurrentTo(row);
        OpenCurrent();
    }
    event->accept();
}

void ResultListWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A mouse's menu event comes to the viewport, in its coordinates.
        if (RowAt(event->pos()) >= 0) OpenMenu(event->pos());
    } else {
        OpenMenu(current_ >= 0 ? RowRect(current_).center() : QPoint(0, 0));
    }
    event->accept();
}

void ResultListWidget::OpenMenu(QPoint viewportPos) {
    if (rows_ == 0 || menu_) return;
    auto* menu = new QMenu(this);
    menu->setObjectName("ResultMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool hasCurrent = current_ >= 0;
    const bool hasSelection = !selection_.Empty();
    QAction* open = menu->addAction("&Open", this, [this] { OpenCurrent(); });
    open->setEnabled(hasCurrent);
    menu->setDefaultAction(open);
    QAction* folder = menu->addAction("Open Containing &Folder", this, [this] {
        if (current_ >= 0) actions_.OpenContainingFolder(LineBytes(current_));
    });
    folder->setEnabled(hasCurrent);
    menu->addSeparator();
    QAction* copy = menu->addAction("&Copy", this, [this] { CopySelection(); });
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(hasSelection);
    if (actions_.HasNativePaths()) {
        QAction* native = menu->addAction("Copy &Linux Path", this, [this] {
            if (!selection_.Empty()) actions_.CopyNativePaths(SelectedLines());
        });
        native->setEnabled(hasSelection);
    }
    menu_ = menu;
    // Not exec(): a run goes on while the menu is open.
    menu->popup(viewport()->mapToGlobal(viewportPos));
}

void ResultListWidget::OpenCurrent() {
    if (current_ >= 0) actions_.Open(LineBytes(current_));
}

void ResultListWidget::CopySelection() {
    if (!selection_.Empty()) actions_.Copy(SelectedLines());
}

void ResultListWidget::StartDrag() {
    if (selection_.Empty()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(actions_.MimeData(SelectedLines()).release());
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

bool ResultListWidget::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A row cut at the right edge shows its whole line.
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::int64_t row = RowAt(help->pos());
        if (row >= 0) {
            const QString text = LineText(row);
            if (kTextIndent + fontMetrics().horizontalAdvance(text) > viewport()->width()) {
                QToolTip::showText(help->globalPos(), text, viewport(), RowRect(row));
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void ResultListWidget::MoveCurrentTo(std::int64_t row) {
    const bool moved = row != current_;
    current_ = row;
    const std::int64_t first = FirstVisibleRow();
    const int whole = WholeVisibleRows();
    if (row < first) {
        verticalScrollBar()->setValue(static_cast<int>(row));
    } else if (row >= first + whole) {
        verticalScrollBar()->setValue(static_cast<int>(row - whole + 1));
    }
    viewport()->update();
    if (moved && row >= 0 && hasFocus() && QAccessible::isActive()) {
        // A screen reader speaks the row that has the focus now.
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(static_cast<int>(row));
        QAccessible::updateAccessibility(&focus);
    }
}

void ResultListWidget::SelectionChanged() {
    viewport()->update();
    if (!QAccessible::isActive()) return;
    if (current_ >= 0) {
        QAccessibleEvent row(this, selection_.Contains(current_) ? QAccessible::SelectionAdd
                                                                 : QAccessible::SelectionRemove);
        row.setChild(static_cast<int>(current_));
        QAccessible::updateAccessibility(&row);
    }
    QAccessibleEvent within(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&within);
}

void ResultListWidget::SetCurrentRow(std::int64_t row) {
    if (row < 0 || row >= rows_) return;
    MoveCurrentTo(row);
}

void ResultListWidget::SelectRow(std::int64_t row, bool selected) {
    if (row < 0 || row >= rows_) return;
    if (selected) {
        selection_.Add(row, row);
    } else {
        selection_.Remove(row);
    }
    SelectionChanged();
}

QAccessible::Id ResultListWidget::RowAccessibleId(std::int64_t row) {
    const auto found = rowAccessibles_.find(row);
    if (found != rowAccessibles_.end()) return found->second;
    const QAccessible::Id id =
        QAccessible::registerAccessibleInterface(NewRowAccessible(this, row));
    rowAccessibles_.emplace(row, id);
    return id;
}

void ResultListWidget::DropRowAccessibles() {
    for (const auto& [row, id] : rowAccessibles_) QAccessible::deleteAccessibleInterface(id);
    rowAccessibles_.clear();
}

void ResultListWidget::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ResultListWidget::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ResultListWidget::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        rowHeight_ = fontMetrics().height();
        UpdateScrollRange();
        viewport()->update();
    }
}

}  // namespace halvory::qt
