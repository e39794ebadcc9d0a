#include "platform/win32/shell_actions.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

namespace halvory::win32 {

WindowsShell::~WindowsShell() {
    if (comInitialised_) CoUninitialize();
}

void WindowsShell::InitialiseCom() {
    if (comTried_) return;
    comTried_ = true;
    // Shell extensions that an open may reach expect a single-threaded apartment; DDE-based
    // OLE 1 is left out, as the shell's documentation advises.
    const HRESULT result =
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    comInitialised_ = SUCCEEDED(result);
}

std::intptr_t WindowsShell::OpenItem(WindowHandle owner, const std::wstring& path) {
    InitialiseCom();
    const HINSTANCE result = ShellExecuteW(reinterpret_cast<HWND>(owner), L"open", path.c_str(),
                                           nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<std::intptr_t>(result);
}

bool WindowsShell::ShowItemInFolder(const std::wstring& path) {
    InitialiseCom();
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr))) return false;
    // With no child items, the folder's own identifier names the one item to select.
    const HRESULT result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
    return SUCCEEDED(result);
}

}  // namespace halvory::win32
