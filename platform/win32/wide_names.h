// Names and paths between the program's UTF-8 and the UTF-16 of the wide kernel32 functions.
// A Windows name is any sequence of 16-bit units, and may hold a surrogate without its other
// half, which no UTF-8 can carry: such a unit travels as the three bytes that encode its value
// (the WTF-8 form), and comes back as the same unit, so that such a folder can still be entered.
#pragma once

#include <string>
#include <string_view>

namespace halvory::win32 {

// Every sequence of units has its form; a pair of surrogates is one four-byte character.
void Utf8FromWide(std::wstring_view wide, std::string& utf8);

// False when the text is neither UTF-8 nor that form (a stray byte, a cut sequence).
bool WideFromUtf8(std::string_view utf8, std::wstring& wide);

}  // namespace halvory::win32
