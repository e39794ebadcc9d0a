// What the result list's commands and its tooltip read of the LISTBOX: the row at a point, the
// current row and a row's line. Lines are read with the wide messages: they went in as UTF-16
// (Win32Toolkit::SendMessageA), and Wine's narrow LB_GETTEXT fails on a row past about 512
// characters.
#pragma once

#include <string>

#include "platform/window_toolkit.h"

namespace halvory::win32 {

// A row's text is drawn this far into its rectangle, with as much room kept at its right end.
inline constexpr int kRowTextMargin = 2;

// The row under a point of the list's client area, or -1 where there is none.
int RowAt(WindowHandle list, int clientX, int clientY);
// The row with the focus rectangle, or -1 in an empty list.
int CurrentRow(WindowHandle list);
// The row's line as the list holds it.
std::wstring RowText(WindowHandle list, int row);

}  // namespace halvory::win32
