/*
 * Adds up the sizes first and appends in a second pass, so that the reserved text, one break
 * larger than needed, is never reallocated.
 */
#include "results/copied_text.h"

namespace halvory::results {

std::string CopiedText(const std::vector<std::string_view>& lines, std::string_view lineBreak) {
    std::size_t size = 0;
    for (std::string_view line : lines) size += line.size() + lineBreak.size();
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += lineBreak;
        text += lines[i];
    }
    return text;
}

}  // namespace halvory::results
