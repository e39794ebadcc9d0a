// Texts too wide for their place lose a middle part to an ellipsis ("…"), never the parts a
// reader needs: a row keeps its drive and its entry's name, a summary the words before its
// pattern. Widths are the toolkit's (pixels); measure gives the width of a UTF-8 text.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace halvory::results {

using MeasureText = std::function<int(std::string_view text)>;
// Where the characters that start at the given byte offsets of text begin (x, from the text's
// start; at its end, its width), as near as the toolkit tells without laying the text out (the
// characters' own advances, say, without their kerning: off by a sixteenth at most); false
// where it cannot tell. It lets the cut be placed without a layout for each try.
using PlaceCharacters = std::function<bool(std::string_view text,
                                           std::span<const std::size_t> offsets, std::span<int> x)>;

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// The text with as much of its span [begin, end) as fits in width: the span's middle gives
// way to an ellipsis, whole characters at a time. Where even the ellipsis alone does not fit,
// the text with its span replaced by the ellipsis, to be cut at the edge. Given place, only the
// text chosen is measured, and the whole text unless it is far too wide; what is kept is at
// least what fits in the width less what the places are off by.
std::string ElideSpan(std::string_view text, std::size_t begin, std::size_t end, int width,
                      const MeasureText& measure, const PlaceCharacters& place = {});

// A path in width: the middle of its folders [foldersBegin, lastSeparator) goes first, its start
// and its last part (after lastSeparator, up to lastEnd) stay. Where the last part is too wide
// even with every folder gone, the folders go whole and the last part loses its middle: its
// start and its extension (from its last full stop) stay.
std::string ElidePath(std::string_view text, std::size_t foldersBegin, std::size_t lastSeparator,
                      std::size_t lastEnd, int width, const MeasureText& measure,
                      const PlaceCharacters& place = {});

// A result row: the middle of its folder part goes; its drive and its entry's name stay, and of
// a name too wide for the row its start and its extension.
std::string ElidedRow(std::string_view line, int width, const MeasureText& measure,
                      const PlaceCharacters& place = {});

}  // namespace halvory::results
