// MessageBoxW, its text and title converted from the program's UTF-8 as every name is
// (wide_names.h), with two things every Windows message box owes its user, made sure of here as
// not every user32 gives them: a box wide enough to show its whole title (a title wider than
// the screen, which its caption would cut, shown whole at the top of the text too), and Ctrl+C
// copying the box's title, text and buttons as Windows writes them.
#pragma once

#include <cstdint>
#include <string_view>

namespace halvory::win32 {

// Modal over owner (a window handle, or 0); style as for MessageBoxW. Gives its reply.
int ShowMessageBox(std::intptr_t owner, std::string_view text, std::string_view title,
                   unsigned style);

}  // namespace halvory::win32
