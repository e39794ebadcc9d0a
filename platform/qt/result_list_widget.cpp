#include "platform/qt/result_list_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "platform/qt/line_store.h"

namespace halvory::qt {

namespace {
// Room before a row's text. Rows are as tall as the font, as in the window system's list box.
constexpr int kTextIndent = 3;
}  // namespace

ResultListWidget::ResultListWidget(const LineStore& lines, QWidget* parent)
    : QAbstractScrollArea(parent), lines_(lines) {
    setObjectName("List1");
    setAccessibleName("Results");
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(1);
    rowHeight_ = fontMetrics().height();
    UpdateScrollRange();
}

void ResultListWidget::ShowRows(std::int64_t rows) {
    // The scroll bar counts rows in an int: lines past that stay stored and counted, unshown.
    rows = std::min({rows, lines_.Count(), std::int64_t{std::numeric_limits<int>::max()}});
    if (rows == rows_) return;
    const std::int64_t before = rows_;
    const std::int64_t first = FirstVisibleRow();
    rows_ = rows;
    if (current_ >= rows_) current_ = -1;
    UpdateScrollRange();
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
        if (row == current_) {
            painter.fillRect(rect, palette().brush(QPalette::Highlight));
            text = QPalette::HighlightedText;
        }
        painter.setPen(palette().color(text));
        painter.drawText(rect.adjusted(kTextIndent, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, LineText(row));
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
    if (rows_ == 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // With no current row the keys move from the first row in view, which Up and Down select.
    const bool none = current_ < 0;
    const std::int64_t from = none ? FirstVisibleRow() : current_;
    const int page = std::max(1, WholeVisibleRows() - 1);
    std::int64_t to;
    switch (event->key()) {
    case Qt::Key_Up: to = none ? from : from - 1; break;
    case Qt::Key_Down: to = none ? from : from + 1; break;
    case Qt::Key_PageUp: to = from - page; break;
    case Qt::Key_PageDown: to = from + page; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = rows_ - 1; break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    MoveCurrentTo(std::clamp<std::int64_t>(to, 0, rows_ - 1));
    event->accept();
}

void ResultListWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const std::int64_t row = FirstVisibleRow() + event->position().toPoint().y() / rowHeight_;
    if (row < rows_) MoveCurrentTo(row);
    event->accept();
}

void ResultListWidget::MoveCurrentTo(std::int64_t row) {
    current_ = row;
    const std::int64_t first = FirstVisibleRow();
    const int whole = WholeVisibleRows();
    if (row < first) {
        verticalScrollBar()->setValue(static_cast<int>(row));
    } else if (row >= first + whole) {
        verticalScrollBar()->setValue(static_cast<int>(row - whole + 1));
    }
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
