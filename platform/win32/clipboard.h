// The clipboard's Unicode text, as the result list and the message boxes put it there.
#pragma once

#include <cstdint>
#include <string>

namespace halvory::win32 {

// Owned by the window (a window handle). Another program may hold the clipboard open for a
// moment: a few short tries, then the copy is given up rather than the window held. False
// when nothing was put there.
bool PutOnClipboard(std::intptr_t owner, const std::wstring& text);

}  // namespace halvory::win32
