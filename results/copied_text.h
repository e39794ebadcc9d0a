// The text a copy of results puts on the clipboard: the lines as shown, one a line, with the
// platform's line break between them and none after the last.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace halvory::results {

std::string CopiedText(const std::vector<std::string_view>& lines, std::string_view lineBreak);

}  // namespace halvory::results
