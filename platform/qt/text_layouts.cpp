/*
 * Shapes texts and keeps the results in a ring of three, which measuring and drawing share through
 * LaidOut. A reference from LaidOut holds only until its slot is taken for another text, so each
 * method uses it at once.
 */
#include "platform/qt/text_layouts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>
#include <QtMath>

namespace halvory::qt {

TextLayouts::Layout& TextLayouts::LaidOut(std::string_view text) {
    for (Layout& kept : kept_) {
        // An unused slot has an empty text too, so without the layout test an empty text would
        // match it and give a null layout.
        if (kept.layout && kept.text == text) return kept;
    }
    Layout& laid = kept_[next_];
    // Slots go 0, 1, 2, 0: a fourth new text replaces the first, even if that was just used.
    next_ = (next_ + 1) % kept_.size();
    laid.text.assign(text);
    // Invalid UTF-8 shows as replacement characters, as the text's QString would.
    laid.layout = std::make_unique<QTextLayout>(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), font_, device_);
    // Kept shaped after the layout, for the draw.
    laid.layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    laid.layout->setTextOption(option);
    laid.layout->beginLayout();
    QTextLine line = laid.layout->createLine();
    if (line.isValid()) line.setLineWidth(1e7);
    laid.layout->endLayout();
    // Rounded up, so 40.2 counts as 41 and the text fits the width given.
    laid.width = line.isValid() ? qCeil(line.naturalTextWidth()) : 0;
    return laid;
}

int TextLayouts::Width(std::string_view text) {
    // Measured for every row that is elided: once.
    if (text == results::kEllipsis) {
        if (ellipsisWidth_ < 0) ellipsisWidth_ = LaidOut(text).width;
        return ellipsisWidth_;
    }
    return LaidOut(text).width;
}

results::PlaceCharacters TextLayouts::Placer() {
    // The function holds this, so it must not outlive the object.
    return [this](std::string_view text, std::span<const std::size_t> offsets, std::span<int> x) {
        if (!advances_) advances_.emplace(QFontMetricsF(font_, device_));
        return advances_->Place(text, offsets, x);
    };
}

void TextLayouts::DrawInRow(QPainter& painter, const QRect& row, std::string_view text) {
    QTextLayout& layout = *LaidOut(text).layout;
    if (layout.lineCount() == 0) return;
    const qreal height = layout.lineAt(0).height();
    painter.save();
    painter.setClipRect(row, Qt::IntersectClip);
    // A text 14 high in a row of 20 starts 3 below the row's top.
    layout.draw(&painter, QPointF(row.left(), row.top() + (row.height() - height) / 2));
    painter.restore();
}

void TextLayouts::DrawOnBaseline(QPainter& painter, QPointF start, std::string_view text) {
    QTextLayout& layout = *LaidOut(text).layout;
    if (layout.lineCount() == 0) return;
    layout.draw(&painter, start - QPointF(0, layout.lineAt(0).ascent()));
}

}  // namespace halvory::qt
