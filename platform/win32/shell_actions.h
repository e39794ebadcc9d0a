// What the result list asks of the Windows shell: open an item with its default application or
// with one the user chooses, and show an item selected in its folder. An interface, so that
// the tests can record the calls instead of starting anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_toolkit.h"

namespace halvory::win32 {

class ShellActions {
public:
    virtual ~ShellActions() = default;

    // The shell's "open" of the item at the path, owned by the window: a reply as
    // ShellExecuteW's, greater than 32 when the item was opened, else an SE_ERR_ code.
    virtual std::intptr_t OpenItem(WindowHandle owner, const std::wstring& path) = 0;
    // Shows the folder that holds the path with the path's entry selected; false when the
    // shell could not.
    virtual bool ShowItemInFolder(const std::wstring& path) = 0;
    // Shows the folder (a path ending in a backslash) once, with the entries at the paths, all
    // in it, selected; false when the shell could not.
    virtual bool ShowItemsInFolder(const std::wstring& folder,
                                   const std::vector<std::wstring>& paths) = 0;
    // The shell's Open With dialog for the item at the path, owned by the window, which opens
    // the item with the application chosen: an HRESULT, S_OK once it is opened,
    // HRESULT_FROM_WIN32(ERROR_CANCELLED) when the dialog was dismissed.
    virtual long OpenWithDialog(WindowHandle owner, const std::wstring& path) = 0;
};

// The real shell (shell32), with COM initialised on the calling thread at the first use.
class WindowsShell final : public ShellActions {
public:
    WindowsShell() = default;
    ~WindowsShell() override;
    WindowsShell(const WindowsShell&) = delete;
    WindowsShell& operator=(const WindowsShell&) = delete;

    std::intptr_t OpenItem(WindowHandle owner, const std::wstring& path) override;
    bool ShowItemInFolder(const std::wstring& path) override;
    bool ShowItemsInFolder(const std::wstring& folder,
                           const std::vector<std::wstring>& paths) override;
    long OpenWithDialog(WindowHandle owner, const std::wstring& path) override;

private:
    void InitialiseCom();

    bool comTried_ = false;
    bool comInitialised_ = false;
};

}  // namespace halvory::win32
