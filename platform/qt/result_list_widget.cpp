/*
 * Paints a scrollable list of stored lines and turns keys, mouse and menu commands into changes of
 * selection and actions on lines. An input handler passes the gesture to selection_ together with
 * the rows in view, and hands the returned effect to Show, which scrolls, repaints and informs
 * assistive technology in that order. Commands from keys and from the menu end in calls on
 * actions_, with bytes read from the line store at that moment. Rows become visible only through
 * ShowRows, which keeps rows_ within both the store's count and an int; the casts of row numbers
 * to int rely on that. The scroll range depends on rows_, rowHeight_ and the viewport's height, so
 * UpdateScrollRange has to follow a change of any of them.
 */
#include "platform/qt/result_list_widget.h"

#include <QAccessibleEvent>
#include <QApplication>
#include <QDrag>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>
#include <limits>
#include <optional>

#include "platform/qt/accessible_factory.h"
#include "platform/qt/result_actions.h"
#include "platform/qt/result_list_accessible.h"
#include "platform/qt/text_layouts.h"
#include "results/line_store.h"
#include "results/result_commands.h"
#include "results/result_menu.h"
#include "results/text_elision.h"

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
    // The real row height has to be in place before UpdateScrollRange, which divides the
    // viewport's height by it.
    rowHeight_ = fontMetrics().height();
    UpdateScrollRange();
}

// A falling count is what marks a new run: only then are the selection reset, the generation
// raised and an open menu closed. A call with an unchanged count does nothing at all, not even a
// repaint.
void ResultListWidget::ShowRows(std::int64_t rows) {
    // The scroll bar counts rows in an int: lines past that stay stored and counted, unshown.
    rows = std::min({rows, lines_.Count(), std::int64_t{std::numeric_limits<int>::max()}});
    if (rows == rows_) return;
    const std::int64_t before = rows_;
    // Read before the scroll range changes, because a shorter range can pull the scroll bar's
    // value down with it. The repaint test at the end needs the position the user was looking at.
    const std::int64_t first = FirstVisibleRow();
    rows_ = rows;
    if (rows_ < before) {
        // The rows went (a new run): so do the selection, the menu on them and what assistive
        // technology was told of them.
        selection_.RowsShown(rows_);
        // Raised before the accessibility event goes out, so that an interface asked for rows
        // while handling it already sees the new generation.
        ++rowsGeneration_;
        if (menu_) menu_->close();
    }
    UpdateScrollRange();
    if (QAccessible::isActive()) {
        // One event a hand-over, never one a row.
        QAccessibleTableModelChangeEvent change(
            this, rows_ < before ? QAccessibleTableModelChangeEvent::ModelReset
                                 : QAccessibleTableModelChangeEvent::RowsInserted);
        // Both ends are inclusive: growing from 100 to 150 rows reports rows 100 to 149.
        if (rows_ > before) {
            change.setFirstRow(static_cast<int>(before));
            change.setLastRow(static_cast<int>(rows_ - 1));
        }
        QAccessible::updateAccessibility(&change);
    }
    // Rows added below the view change nothing in it.
    const std::int64_t pastView = first + WholeVisibleRows() + 1;
    // The extra 1 in pastView stands for the row cut at the bottom edge. With row 0 on top and 10
    // whole rows, pastView is 11: rows added after 10 existing ones start at row 10, which may
    // show in part, so the view is repainted. After 11 existing rows nothing visible changes and
    // the paint is saved.
    if (rows_ < before || before < pastView) viewport()->update();
}

// The maximum is the first row of the last full view, as UpdateScrollRange set it, so this goes to
// the end of the rows shown so far. Rows shown later need another call.
void ResultListWidget::ScrollToEnd() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

std::string_view ResultListWidget::LineBytes(std::int64_t row) const { return lines_.Line(row); }

QString ResultListWidget::LineText(std::int64_t row) const {
    // Invalid UTF-8 shows as replacement characters; the stored bytes stay as they are.
    const std::string_view line = lines_.Line(row);
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

// Cuts the line with the measuring and placing functions of the given layouts. paintEvent then
// draws from the same object, so the width measured and the text drawn agree.
std::string ResultListWidget::ShownRow(std::int64_t row, int width, TextLayouts& layouts) const {
    return results::ElidedRow(lines_.Line(row), width, layouts.Measure(), layouts.Placer());
}

// Repeats paintEvent's conditions, the viewport's font and its width less the indent, so that the
// answer is what a paint would show. A change to either there has to be made here too.
QString ResultListWidget::ShownText(std::int64_t row) const {
    TextLayouts layouts(viewport()->font(), viewport());
    const std::string shown = ShownRow(row, viewport()->width() - kTextIndent, layouts);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

std::int64_t ResultListWidget::FirstVisibleRow() const { return verticalScrollBar()->value(); }

// Rounds down, so a row cut at the bottom is not counted: 205 pixels at 20 a row give 10. A
// viewport lower than one row still gives 1, which keeps the page step and RevealCurrent's
// arithmetic meaningful.
int ResultListWidget::WholeVisibleRows() const {
    return std::max(1, viewport()->height() / rowHeight_);
}

results::ListView ResultListWidget::View() const {
    return {rows_, FirstVisibleRow(), WholeVisibleRows()};
}

// The distance is computed in 64 bits, since a far row times its height exceeds an int:
// 2,000,000,000 rows of 20 pixels are 40,000,000,000. Clamping to half the int range leaves room
// for QRect to add the height without overflow.
QRect ResultListWidget::RowRect(std::int64_t row) const {
    const std::int64_t y = (row - FirstVisibleRow()) * rowHeight_;
    const auto clamped = static_cast<int>(std::clamp<std::int64_t>(
        y, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
    return QRect(0, clamped, viewport()->width(), rowHeight_);
}

// Only the height of the point counts, not its x. With row 40 on top and rows of 20 pixels, y = 65
// gives 40 + 3 = 43. Negative y is refused first, because integer division would round -5 / 20 to
// 0 and hit the top row. The row cut at the bottom edge counts as hit; the space below the last
// row gives -1.
std::int64_t ResultListWidget::RowAt(QPoint point) const {
    if (point.y() < 0 || point.y() >= viewport()->height()) return -1;
    const std::int64_t row = FirstVisibleRow() + point.y() / rowHeight_;
    return row < rows_ ? row : -1;
}

// The result holds views, not copies, so it must not outlive the stored bytes. Ranges are half
// open: one from 3 to 6 yields rows 3, 4 and 5. The cost grows with the number of selected rows,
// not with the length of the list.
std::vector<std::string_view> ResultListWidget::SelectedLines() const {
    std::vector<std::string_view> selected;
    selected.reserve(static_cast<std::size_t>(Selection().Count()));
    for (const results::RowSelection::Range& range : Selection().Ranges()) {
        for (std::int64_t row = range.first; row < range.end; ++row) {
            selected.push_back(lines_.Line(row));
        }
    }
    return selected;
}

// With 100 rows and 10 whole ones the range is 0 to 90, and value 90 shows rows 90 to 99. Fewer
// rows than fit give 0 to 0, so there is nothing to scroll. Setting the range can also lower the
// current value, which moves the view.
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
    // Only rows touched by the damaged area are drawn. With row 40 on top, rows of 20 pixels and
    // an area from y = 30 to 89, from is 40 + 1 = 41 and end is 40 + 4 + 1 = 45, so rows 41 to 44
    // are painted.
    const std::int64_t end = std::min(rows_, first + area.bottom() / rowHeight_ + 1);
    const int width = viewport()->width();
    const results::RowSelection& selected = Selection();
    // Each row is shaped for its width and, when it is elided, for the text kept; it is drawn
    // from that shaping.
    TextLayouts layouts(viewport()->font(), viewport());
    for (std::int64_t row = from; row < end; ++row) {
        const QRect rect(0, static_cast<int>(row - first) * rowHeight_, width, rowHeight_);
        QPalette::ColorRole text = QPalette::Text;
        if (selected.Contains(row)) {
            painter.fillRect(rect, palette().brush(QPalette::Highlight));
            text = QPalette::HighlightedText;
        }
        painter.setPen(palette().color(text));
        layouts.DrawInRow(painter, rect.adjusted(kTextIndent, 0, 0, 0),
                          ShownRow(row, width - kTextIndent, layouts));
        // The focus frame marks the row the keys, Enter and the menu act on, selected or not.
        if (row == CurrentRow() && hasFocus()) {
            DrawFocusFrame(painter, rect, selected.Contains(row) ? QPalette::Highlight
                                                                 : QPalette::Base);
        }
    }
    // With the focus and no row to act on yet (a run's end), the frame marks the list itself:
    // its edge alone, which a style's fill over every row would make look selected.
    if (hasFocus() && CurrentRow() < 0) {
        const QRect all = viewport()->rect();
        painter.save();
        // The clip leaves a ring two pixels wide along the edge, whatever the style paints inside
        // it. Saving and restoring the painter confines the clip to this frame.
        painter.setClipRegion(QRegion(all) - QRegion(all.adjusted(2, 2, -2, -2)));
        DrawFocusFrame(painter, all, QPalette::Base);
        painter.restore();
    }
    // An area wholly below the last row makes end smaller than from; the maximum turns that into
    // an empty span instead of a negative one.
    lastPainted_ = {from, std::max(from, end)};
}

void ResultListWidget::DrawFocusFrame(QPainter& painter, const QRect& rect,
                                      QPalette::ColorRole background) const {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    // Styles that draw the frame only after a Tab (Fusion) draw it here at every focus: the
    // keys act on this row however the focus came.
    focus.state |= QStyle::State_KeyboardFocusChange;
    focus.rect = rect;
    focus.backgroundColor = palette().color(background);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void ResultListWidget::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// The scroll area calls this whenever the bar's value moves, so setting the value is enough to
// scroll: ScrollToEnd and RevealCurrent need no repaint of their own.
void ResultListWidget::scrollContentsBy(int /*dx*/, int /*dy*/) {
    // Rows are whole units: the view is repainted, a few rows at most.
    viewport()->update();
}

namespace {

std::optional<results::MoveKey> MoveKeyOf(int key) {
    switch (key) {
    case Qt::Key_Up: return results::MoveKey::Up;
    case Qt::Key_Down: return results::MoveKey::Down;
    case Qt::Key_PageUp: return results::MoveKey::PageUp;
    case Qt::Key_PageDown: return results::MoveKey::PageDown;
    case Qt::Key_Home: return results::MoveKey::Home;
    case Qt::Key_End: return results::MoveKey::End;
    default: return std::nullopt;
    }
}

results::Modifiers ModifiersOf(Qt::KeyboardModifiers mods) {
    return {(mods & Qt::ShiftModifier) != 0, (mods & Qt::ControlModifier) != 0};
}

}  // namespace

// The keypad modifier is removed first, since the keypad's Enter and arrows carry it and would
// fail the comparisons with exact modifiers. An empty list leaves its keys to the base class, so
// the branches below can count on at least one row. Keys that no branch takes are marked ignored
// again before the base class sees them.
void ResultListWidget::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (rows_ == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    if (event->matches(QKeySequence::SelectAll)) {
        Show(selection_.SelectAll(rows_));
        TellSelectionCount();
    } else if (key == Qt::Key_C && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        Carry(results::ResultCommand::CopyNativePaths);
    } else if (event->matches(QKeySequence::Copy)) {
        CopySelection();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        OpenCurrent();
    } else if ((key == Qt::Key_Menu && mods == Qt::NoModifier) ||
               (key == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        results::GestureEffect effect;
        const std::int64_t row = selection_.RowForMenu(View(), &effect);
        // Show comes before RowRect because it may scroll the row into view. With row 0 on top and
        // rows of 20 pixels, row 50 lies at y = 1000, and the menu would open there if the
        // position were taken first.
        Show(effect);
        if (row >= 0) OpenMenu(RowRect(row).center(), MenuOpenedBy::Keyboard);
    } else if (key == Qt::Key_Space && (mods == Qt::NoModifier || mods == Qt::ControlModifier)) {
        Show(selection_.Space(mods == Qt::ControlModifier, View()));
    } else if (const auto move = MoveKeyOf(key);
               move && (mods & ~(Qt::ShiftModifier | Qt::ControlModifier)) == Qt::NoModifier) {
        // The view is captured before Show scrolls, so a page move is reckoned from the rows on
        // screen when the key was pressed.
        const results::GestureEffect effect = selection_.Move(*move, ModifiersOf(mods), View());
        Show(effect);
        // Without Shift the focus event sent by Show suffices; a range that grew or shrank also
        // gets its count spoken.
        if ((mods & Qt::ShiftModifier) && effect.selectionChanged) TellSelectionCount();
    } else {
        event->ignore();
        QAbstractScrollArea::keyPressEvent(event);
    }
}

// A right press only prepares the selection; the menu opens from contextMenuEvent. The row passed
// on is -1 when the press hits no row, and the selection decides what that means.
void ResultListWidget::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const std::int64_t row = RowAt(pos);
    if (event->button() == Qt::RightButton) {
        Show(selection_.RightPress(row));
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    pressPos_ = pos;
    Show(selection_.Press(row, ModifiersOf(event->modifiers())));
}

void ResultListWidget::mouseMoveEvent(QMouseEvent* event) {
    if (selection_.PressedRow() < 0 || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    // The distance is the sum of both axes. If the drag distance is 10, a move from (10, 10) to
    // (14, 13) is 7 and still a click, while one to (16, 14) is 10 and starts the drag.
    if ((event->position().toPoint() - pressPos_).manhattanLength() <
        QApplication::startDragDistance()) {
        return;
    }
    // The selection hears of the drag first, because StartDrag does not return until the drag is
    // over.
    selection_.DragStarted();
    StartDrag();
}

void ResultListWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Show(selection_.Release());
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ResultListWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const std::int64_t row = RowAt(event->position().toPoint());
    if (row >= 0) {
        // The row has to become current before OpenCurrent, which opens whatever row is current. A
        // double-click on empty space is accepted but opens nothing.
        Show(selection_.SetCurrent(row, rows_));
        OpenCurrent();
    }
    event->accept();
}

void ResultListWidget::contextMenuEvent(QContextMenuEvent* event) {
    if (event->reason() == QContextMenuEvent::Mouse) {
        // A mouse's menu event comes to the viewport, in its coordinates.
        if (RowAt(event->pos()) >= 0) OpenMenu(event->pos(), MenuOpenedBy::Mouse);
    } else {
        // Same steps as for the menu keys in keyPressEvent, for requests that arrive as a menu
        // event instead. Should one key cause both, OpenMenu turns the second away while the first
        // menu exists.
        results::GestureEffect effect;
        const std::int64_t row = selection_.RowForMenu(View(), &effect);
        Show(effect);
        if (row >= 0) OpenMenu(RowRect(row).center(), MenuOpenedBy::Keyboard);
    }
    event->accept();
}

// Does nothing without a current row or while a menu is still there. The menu deletes itself on
// closing, and menu_, a QPointer, then becomes null by itself, which allows the next one.
void ResultListWidget::OpenMenu(QPoint viewportPos, MenuOpenedBy openedBy) {
    if (rows_ == 0 || menu_ || CurrentRow() < 0) return;
    auto* menu = new QMenu(this);
    menu->setObjectName("ResultMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const results::ResultMenuContext context{!Selection().Empty(), actions_.HasNativePaths(),
                                             true};
    for (const results::ResultMenuItem& item : results::ResultMenu(context)) {
        if (item.separated) menu->addSeparator();
        // The command is captured by value because the list of items is gone by the time an action
        // is triggered. Its rows are not captured: Carry looks up the current row and the
        // selection when the user chooses.
        QAction* action = menu->addAction(QString::fromUtf8(item.caption.data(),
                                                            static_cast<qsizetype>(item.caption.size())),
                                          this, [this, command = item.command] { Carry(command); });
        if (!item.shortcut.empty()) {
            action->setShortcut(QKeySequence(QString::fromUtf8(
                item.shortcut.data(), static_cast<qsizetype>(item.shortcut.size()))));
        }
        action->setEnabled(item.enabled);
        if (item.isDefault) menu->setDefaultAction(action);
    }
    menu_ = menu;
    // Not exec(): a run goes on while the menu is open.
    menu->popup(viewport()->mapToGlobal(viewportPos));
    // Opened from the keyboard, the menu starts on its first item, as a menu bar's does: the
    // arrows start from there and a screen reader speaks it.
    if (openedBy == MenuOpenedBy::Keyboard) {
        for (QAction* action : menu->actions()) {
            if (action->isEnabled() && !action->isSeparator()) {
                menu->setActiveAction(action);
                break;
            }
        }
    }
}

// Open and OpenWith act on the current row, the two copy commands on the selection, and
// OpenContainingFolder receives both. The checks are made here as well as when the menu is built,
// since the rows can change while it is open.
void ResultListWidget::Carry(results::ResultCommand command) {
    switch (command) {
    case results::ResultCommand::Open: OpenCurrent(); break;
    case results::ResultCommand::OpenWith:
        if (CurrentRow() >= 0) results::OpenResultWith(LineBytes(CurrentRow()), actions_);
        break;
    case results::ResultCommand::OpenContainingFolder:
        results::ShowSelectionInFolders(
            SelectedLines(),
            CurrentRow() >= 0 ? std::optional(LineBytes(CurrentRow())) : std::nullopt, actions_);
        break;
    case results::ResultCommand::Copy: CopySelection(); break;
    case results::ResultCommand::CopyNativePaths:
        if (!Selection().Empty()) actions_.CopyNativePaths(SelectedLines());
        break;
    }
}

void ResultListWidget::OpenCurrent() {
    if (CurrentRow() >= 0) results::OpenResult(LineBytes(CurrentRow()), actions_);
}

void ResultListWidget::CopySelection() {
    if (!Selection().Empty()) actions_.Copy(SelectedLines());
}

void ResultListWidget::StartDrag() {
    if (Selection().Empty()) return;
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data, hence the release.
    drag->setMimeData(actions_.MimeData(SelectedLines()).release());
    // Only copy and link are offered, so a drop target cannot ask for a move. The call blocks but
    // keeps handling events, so rows_ and the selection may differ once it returns.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

// The test measures the whole line, not the elided one: in a viewport 400 pixels wide, a text of
// 398 plus the indent of 3 is 401 and gets a tooltip. Over a row that fits, or no row, a tooltip
// left from another row is hidden. Other events go to the base class, which passes them on to the
// handlers above.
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

// With row 40 on top and 10 whole rows, rows 40 to 49 cause no scrolling. Row 35 becomes the top
// row; row 50 sets the top to 41, so that it is the last whole row in view.
void ResultListWidget::RevealCurrent() {
    const std::int64_t row = CurrentRow();
    const std::int64_t first = FirstVisibleRow();
    const int whole = WholeVisibleRows();
    if (row < first) {
        verticalScrollBar()->setValue(static_cast<int>(row));
    } else if (row >= first + whole) {
        verticalScrollBar()->setValue(static_cast<int>(row - whole + 1));
    }
}

// The gesture has already changed selection_ when this runs, so the current row and selection read
// here are the new ones. Without active assistive technology it ends after the repaint.
void ResultListWidget::Show(const results::GestureEffect& effect) {
    if (effect.currentSet) RevealCurrent();
    viewport()->update();
    if (!QAccessible::isActive()) return;
    const std::int64_t current = CurrentRow();
    if (effect.currentMoved && current >= 0 && hasFocus()) {
        // A screen reader speaks the row that has the focus now.
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(static_cast<int>(current));
        QAccessible::updateAccessibility(&focus);
    }
    if (!effect.selectionChanged) return;
    // This event names the current row alone, as added or removed according to its state now. The
    // SelectionWithin event after it covers other rows a range may have changed, without an event
    // for each.
    if (current >= 0) {
        QAccessibleEvent row(this, Selection().Contains(current) ? QAccessible::SelectionAdd
                                                                 : QAccessible::SelectionRemove);
        row.setChild(static_cast<int>(current));
        QAccessible::updateAccessibility(&row);
    }
    QAccessibleEvent within(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&within);
}

// Called after Show, so the count follows the events about the row itself. The query returns the
// general interface type and may return none; the cast yields null in either unsuitable case and
// nothing is spoken.
void ResultListWidget::TellSelectionCount() {
    if (!QAccessible::isActive()) return;
    auto* accessible =
        dynamic_cast<ResultListAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (!accessible) return;
    const std::string notice = results::SelectionNotice(Selection().Count(), rows_);
    accessible->Notify(QString::fromUtf8(notice.data(), static_cast<qsizetype>(notice.size())));
}

// Changes made through the accessible interface pass through Show like a key press, so they
// scroll, repaint and are announced in the same way.
void ResultListWidget::SetCurrentRow(std::int64_t row) { Show(selection_.SetCurrent(row, rows_)); }

void ResultListWidget::SelectRow(std::int64_t row, bool selected) {
    Show(selection_.SetSelected(row, selected, rows_));
}

// The focus frame is painted only while the list has the focus, so gaining or losing it needs a
// repaint.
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
        // The height changes before the range is recomputed from it. A larger font fits fewer
        // whole rows, which raises the last position the bar can reach.
        rowHeight_ = fontMetrics().height();
        UpdateScrollRange();
        viewport()->update();
    }
}

}  // namespace halvory::qt
