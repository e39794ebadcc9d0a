// Texts laid out (shaped) in one font on one paint device, the last few kept, so that a text
// measured is drawn from the layout its measure made: a row elided to fit is shaped for its
// whole width and for the text chosen, and not once more to be drawn. The elision's tries are
// placed with the characters' own advances in the same font.
#pragma once

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTextLayout>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/qt/character_advances.h"
#include "results/text_elision.h"

class QPaintDevice;
class QPainter;

namespace halvory::qt {

class TextLayouts {
public:
    TextLayouts(const QFont& font, const QPaintDevice* device) : font_(font), device_(device) {}

    // The text's width: the whole pixels that hold it.
    int Width(std::string_view text);
    results::MeasureText Measure() {
        return [this](std::string_view text) { return Width(text); };
    }
    // The characters' places, for the elision (see CharacterAdvances).
    results::PlaceCharacters Placer();
    // The text drawn from the left edge of row, centred in its height and clipped to it.
    void DrawInRow(QPainter& painter, const QRect& row, std::string_view text);
    // The text drawn from start on its baseline.
    void DrawOnBaseline(QPainter& painter, QPointF start, std::string_view text);

private:
    struct Layout {
        std::string text;
        std::unique_ptr<QTextLayout> layout;
        int width = 0;
    };
    Layout& LaidOut(std::string_view text);

    QFont font_;
    const QPaintDevice* device_;
    // The whole text, the try measured last and the one before it.
    std::array<Layout, 3> kept_;
    std::size_t next_ = 0;
    int ellipsisWidth_ = -1;
    // Asked for the font's characters only once a text is to be elided.
    std::optional<CharacterAdvances> advances_;
};

}  // namespace halvory::qt
