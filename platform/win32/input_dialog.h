// The input prompt on Windows: a modal dialog of our own (Windows has no stock one) with a
// prompt, an edit field holding the default answer, OK and Cancel. Kept free of windows.h and
// of our own headers so that either side can include it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace halvory::win32 {

// owner is the HWND the dialog is modal to. Gives the text typed, or the empty text on Cancel.
std::string RunInputDialog(std::intptr_t owner, std::string_view prompt, std::string_view title,
                           std::string_view defaultAnswer);

}  // namespace halvory::win32
