#include "platform/qt/status_strip.h"

#include <QAccessible>
#include <QPainter>
#include <QString>

#include "platform/qt/accessible_factory.h"

namespace halvory::qt {

StatusStrip::StatusStrip(QWidget* parent) : QWidget(parent) {
    InstallAccessibleFactory();
    setObjectName("Picture1");
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    repaintTimer_.setSingleShot(true);
    repaintTimer_.setInterval(kRepaintInterval);
    repaintTimer_.callOnTimeout(this, qOverload<>(&QWidget::update));
}

void StatusStrip::Clear() {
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
    if (announcing_ && QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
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
    if (!repaintTimer_.isActive()) repaintTimer_.start();
}

void StatusStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    constexpr int kInset = 2;  // keeps the text off the window's left edge
    int top = 0;
    for (std::size_t i = 0; i < lineCount_ && top < height(); ++i) {
        const QString text = QString::fromUtf8(lines_[i].data(),
                                               static_cast<qsizetype>(lines_[i].size()));
        painter.drawText(kInset, top + metrics.ascent(), text);
        top += metrics.lineSpacing();
    }
}

}  // namespace halvory::qt
