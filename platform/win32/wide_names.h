// Names and paths between the program's UTF-8 and UTF-16: the one conversion of the Windows
// program, used by the file search, the window and the shell calls alike.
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

// The same for text the window shows or hands to the shell (the list's lines, a message box,
// a path to open), which the program's own names reach in this form: each stray byte comes out
// as U+FFFD rather than failing the whole text.
std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace halvory::win32
