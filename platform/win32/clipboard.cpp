/*
 * Copies the text into a global memory block first and opens the clipboard only then, so that it
 * is held briefly. Each way out that places nothing frees the block.
 */
#include "platform/win32/clipboard.h"

#include <windows.h>

#include <cstring>

namespace halvory::win32 {

bool PutOnClipboard(std::intptr_t owner, const std::wstring& text) {
    // Counts the ending NUL, which CF_UNICODETEXT needs: "abc" takes 4 * 2 = 8 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) return false;
    void* target = GlobalLock(memory);
    if (target == nullptr) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(target, text.c_str(), bytes);
    GlobalUnlock(memory);
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(reinterpret_cast<HWND>(owner))) {
            EmptyClipboard();
            const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
            CloseClipboard();
            if (!placed) GlobalFree(memory);  // else the clipboard owns it
            return placed;
        }
        Sleep(10);
    }
    GlobalFree(memory);
    return false;
}

}  // namespace halvory::win32
