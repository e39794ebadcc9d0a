// What Ctrl+C in a message box copies, as Windows copies one: the title, the text and the
// buttons between lines of dashes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvory {

// The text's own line breaks ("\r\n" or "\n") come out as lineBreak; a button's ampersand
// (its mnemonic) is dropped.
std::string MessageBoxCopyText(std::string_view title, std::string_view text,
                               const std::vector<std::string>& buttons,
                               std::string_view lineBreak);

}  // namespace halvory
