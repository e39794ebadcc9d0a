// A text made to fit an area of the screen, for the windows that size themselves to their text
// (a message box, a tooltip) and would otherwise run off the screen with a long path: a line
// with a word wider than the width (which the window would not wrap) is broken where it reaches
// the width, after a backslash or a space near there, else at any character; and where the lines would be taller than the area, or longer than a bound, the
// middle ones give way to one line of an ellipsis, so that a path keeps its start and its end
// (its file name).
#pragma once

#include <cstddef>
#include <string>

namespace halvory::win32 {

// In the font selected into the device context (an HDC); lines end in CR LF, as they did.
// mostUnits of 0 puts no bound on the length.
std::wstring FittedText(void* dc, const std::wstring& text, int width, int height,
                        std::size_t mostUnits = 0);

}  // namespace halvory::win32
