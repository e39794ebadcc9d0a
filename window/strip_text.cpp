/*
 * Recognizes a strip line by its wording and picks the range of characters that may be shortened,
 * leaving the fitting to results::ElideSpan and results::ElidePath.
 */
#include "window/strip_text.h"

namespace halvory {

namespace {
constexpr std::string_view kSummaryStart = "Find File(s): ";
constexpr std::string_view kPatternStart = " matching \"";
constexpr std::string_view kSearching = "Searching ";
}  // namespace

std::string ShownStripLine(std::string_view line, int width, const results::MeasureText& measure,
                           const results::PlaceCharacters& place) {
    if (line.starts_with(kSummaryStart)) {
        // The first match counts, so a pattern that repeats this wording still lies whole inside
        // the span.
        const std::size_t pattern = line.find(kPatternStart);
        if (pattern != std::string_view::npos && line.ends_with('"')) {
            const std::size_t begin = pattern + kPatternStart.size();
            return results::ElideSpan(line, begin, line.size() - 1, width, measure, place);
        }
    }
    if (line.starts_with(kSearching) && line.size() > kSearching.size() + 3) {
        // "Searching C:\a\b\c\": its drive and "c\" stay, and of a "c" too wide its start and
        // its end.
        const std::size_t root = kSearching.size() + 3;
        // Searching from size - 2 steps over a trailing backslash: for the 19 characters of
        // "Searching C:\a\b\c\", root is 13, last 16 and lastEnd 18.
        const std::size_t last = line.rfind('\\', line.size() - 2);
        if (last != std::string_view::npos && last + 1 >= root) {
            const std::size_t lastEnd = line.ends_with('\\') ? line.size() - 1 : line.size();
            return results::ElidePath(line, root, last, lastEnd, width, measure, place);
        }
    }
    // A bare "Searching C:\" also ends here, having nothing after its root.
    return results::ElideSpan(line, 0, line.size(), width, measure, place);
}

}  // namespace halvory
