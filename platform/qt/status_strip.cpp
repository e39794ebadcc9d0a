/*
 * Keeps the printed lines and paints as many as the strip's height takes. Clear and Print change
 * only lines_ and lineCount_ and start the timer, whose timeout asks Qt for a paint; paintEvent
 * then shortens each line to the width at that moment. Text and Lines read the stored lines, so
 * they can be ahead of what is on screen.
 */
#include "platform/qt/status_strip.h"

#include <algorithm>
#include <new>

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "platform/qt/accessible_factory.h"
#include "platform/qt/text_layouts.h"
#include "window/form_design.h"
#include "window/strip_text.h"

namespace halvory::qt {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent) {
    InstallAccessibleFactory();
    setObjectName("Picture1");
    FitToFont();
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // One start gives one repaint, so an unchanged strip causes none.
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(kStripRepaintInterval);
    repaintTimer_.callOnTimeout(this, qOverload<>(&QWidget::update));
}

void StatusStrip::Clear() {
    // The strings stay in lines_ for Print to overwrite. After three lines, a clear and one print,
    // lines_ holds three and lineCount_ is 1, so readers must stop at lineCount_, not at
    // lines_.size().
    lineCount_ = 0;
    RepaintSoon();
}

void StatusStrip::Print(std::string_view line) {
    if (lineCount_ < lines_.size()) {
        lines_[lineCount_].assign(line);
    } else {
        lines_.emplace_back(line);
    }
    ++lineCount_;
    RepaintSoon();
}

void StatusStrip::Announce() {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QString StatusStrip::Text() const {
    QString text;
    for (std::size_t i = 0; i < lineCount_; ++i) {
        if (i > 0) text += u'\n';
        text += QString::fromUtf8(lines_[i].data(), static_cast<qsizetype>(lines_[i].size()));
    }
    return text;
}

std::vector<std::string> StatusStrip::Lines() const {
    return {lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lineCount_)};
}

void StatusStrip::RepaintSoon() {
    // A running timer is left alone: starting it again would reset its interval, and prints that
    // keep coming faster than that would put the repaint off without end.
    if (!repaintTimer_.isActive()) repaintTimer_.start();
}

// At 96 dots per inch (Qt scales its pixels with the display), or one line of the strip's font
// where that is higher, so that no letter is ever cut.
void StatusStrip::FitToFont() {
    setFixedHeight(std::max(kStripHeight96, fontMetrics().height()));
}

void StatusStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) FitToFont();
    QWidget::changeEvent(event);
}

std::string StatusStrip::ShownLine(std::size_t i, TextLayouts& layouts) const {
    // Does not check i, so callers keep it below lineCount_. A strip 3 wide would leave 3 - 4 = -1
    // for the text, hence the floor at 0.
    return ShownStripLine(lines_[i], std::max(0, width() - 2 * kInset), layouts.Measure(),
                          layouts.Placer());
}

QString StatusStrip::ShownLine(std::size_t i) const {
    if (i >= lineCount_) return {};
    TextLayouts layouts(font(), this);
    const std::string shown = ShownLine(i, layouts);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

void StatusStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    TextLayouts layouts(font(), this);
    int top = 0;
    try {
        for (std::size_t i = 0; i < lineCount_ && top < height(); ++i) {
            // The painter wants a baseline, so the ascent is added to the line's top.
            layouts.DrawOnBaseline(painter, QPointF(kInset, top + metrics.ascent()),
                                   ShownLine(i, layouts));
            top += metrics.lineSpacing();
        }
    } catch (const std::bad_alloc&) {
        // Called by Qt, which no exception may cross: the lines not drawn yet stay blank.
    }
}

}  // namespace halvory::qt
