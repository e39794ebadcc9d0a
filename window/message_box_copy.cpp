/*
 * Builds the copy in one pass from top to bottom, with title and text going through the same line
 * break conversion and the buttons joined on one line.
 */
#include "window/message_box_copy.h"

namespace halvory {

namespace {

void AppendLines(std::string& to, std::string_view text, std::string_view lineBreak) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the '\r' of a pair is skipped, and its '\n' then writes the single break; a lone
        // '\r' is copied as it is.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n') {
            to += lineBreak;
        } else {
            to += text[i];
        }
    }
}

}  // namespace

std::string MessageBoxCopyText(std::string_view title, std::string_view text,
                               const std::vector<std::string>& buttons,
                               std::string_view lineBreak) {
    // The rule carries its own break, so whatever follows it starts on a new line.
    const std::string rule = "---------------------------" + std::string(lineBreak);
    std::string copy = rule;
    AppendLines(copy, title, lineBreak);
    copy += lineBreak;
    copy += rule;
    AppendLines(copy, text, lineBreak);
    copy += lineBreak;
    copy += rule;
    for (const std::string& button : buttons) {
        for (char c : button) {
            if (c != '&') copy += c;
        }
        // The spaces follow the last button too: "&Yes" and "&No" give "Yes   No   ".
        copy += "   ";
    }
    copy += lineBreak;
    copy += rule;
    return copy;
}

}  // namespace halvory
