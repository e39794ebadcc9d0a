/*
 * Each query is answered by messages to the list box, with nothing cached between calls; a row
 * number from RowAt or CurrentRow can be handed to RowText.
 */
#include "platform/win32/list_box_rows.h"

#include <windows.h>

namespace halvory::win32 {

int RowAt(WindowHandle listHandle, int clientX, int clientY) {
    const auto list = reinterpret_cast<HWND>(listHandle);
    RECT client;
    GetClientRect(list, &client);
    // Checked before MAKELPARAM cuts each coordinate to 16 bits.
    if (clientX < 0 || clientY < 0 || clientX >= client.right || clientY >= client.bottom) {
        return -1;
    }
    const LRESULT hit = SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(clientX, clientY));
    if (HIWORD(hit) != 0) return -1;  // outside every row
    // The reply holds the row in 16 bits; the row's rectangle tells beyond that.
    const LRESULT top = SendMessageW(list, LB_GETTOPINDEX, 0, 0);
    const LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    // Covers LB_ERR as well as a zero, by which the next line could not divide.
    if (height <= 0) return -1;
    // With top row 70000, height 16 and clientY 40 this gives 70002, where the reply's low word
    // would say 4466.
    const LRESULT row = top + clientY / height;
    return row < SendMessageW(list, LB_GETCOUNT, 0, 0) ? static_cast<int>(row) : -1;
}

int CurrentRow(WindowHandle listHandle) {
    const auto list = reinterpret_cast<HWND>(listHandle);
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    const LRESULT caret = SendMessageW(list, LB_GETCARETINDEX, 0, 0);
    return count > 0 && caret >= 0 && caret < count ? static_cast<int>(caret) : -1;
}

std::wstring RowText(WindowHandle listHandle, int row) {
    const auto list = reinterpret_cast<HWND>(listHandle);
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, row, 0);
    if (length <= 0) return {};
    // One more for the terminating null that LB_GETTEXT writes; the resize below drops it.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

}  // namespace halvory::win32
