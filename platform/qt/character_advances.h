// Where the characters of a text begin, added up from each character's own advance in a font,
// kerning left out: close enough for the elision to place its cut without laying out each try.
// Only for ASCII, where a character is one glyph.
#pragma once

#include <QFontMetricsF>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace halvory::qt {

class CharacterAdvances {
public:
    explicit CharacterAdvances(const QFontMetricsF& metrics);

    // As results::PlaceCharacters: false for a text with a byte outside printable ASCII.
    bool Place(std::string_view text, std::span<const std::size_t> offsets,
               std::span<int> x) const;

private:
    static constexpr char kFirst = ' ', kLast = '~';
    std::array<qreal, kLast - kFirst + 1> advances_{};
};

}  // namespace halvory::qt
