/*
 * Measures each printable ASCII character once, then places a text by summing those widths up to
 * each offset, in one pass.
 */
#include "platform/qt/character_advances.h"

#include <QtMath>

namespace halvory::qt {

CharacterAdvances::CharacterAdvances(const QFontMetricsF& metrics) {
    for (char c = kFirst; c <= kLast; ++c) {
        advances_[static_cast<std::size_t>(c - kFirst)] = metrics.horizontalAdvance(QChar(c));
    }
}

bool CharacterAdvances::Place(std::string_view text, std::span<const std::size_t> offsets,
                              std::span<int> x) const {
    qreal advance = 0;
    std::size_t byte = 0;
    // Offsets must ascend, since byte never goes back; x needs a slot for each.
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        for (; byte < offsets[i] && byte < text.size(); ++byte) {
            const char c = text[byte];
            if (c < kFirst || c > kLast) return false;
            advance += advances_[static_cast<std::size_t>(c - kFirst)];
        }
        // Rounded only here, so errors do not add up: advances of 7.4 give 7, 15, 22.
        x[i] = qRound(advance);
    }
    // The rest, to know it is ASCII too.
    for (; byte < text.size(); ++byte) {
        if (text[byte] < kFirst || text[byte] > kLast) return false;
    }
    return true;
}

}  // namespace halvory::qt
