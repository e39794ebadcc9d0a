// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "platform/win32/shell_actions.h"

#include "platform/win32/open_command.h"
#include "platform/win32/shell_path.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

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

namespace {

// The text with every %VAR% of the environment in it expanded, as a shell expands it.
std::wstring Expanded(const std::wstring& text) {
    const DWORD length = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (length == 0) return text;
    std::wstring expanded(length, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text.c_str(), expanded.data(), length);
    if (written == 0 || written > length) return text;
    expanded.resize(written - 1);  // the count includes the final NUL
    return expanded;
}

// The item's type as the registry names it: "Folder" for a folder, else its extension; empty
// for a file without one.
std::wstring TypeOf(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(ExtendedPath(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return L"Folder";
    }
    const size_t name = path.find_last_of(L'\\') + 1;
    const size_t dot = path.rfind(L'.');
    return dot != std::wstring::npos && dot >= name ? path.substr(dot) : std::wstring();
}

// What the type's open verb names (its command line, its program), with %VAR% expanded as
// the shell expands it; empty where it names none.
std::wstring OpenVerb(const std::wstring& type, ASSOCSTR what) {
    ::DWORD length = 0;  // the system's DWORD, which AssocQueryStringW writes
    if (AssocQueryStringW(ASSOCF_NOTRUNCATE, what, type.c_str(), L"open", nullptr, &length) !=
            S_FALSE ||
        length == 0) {
        return {};
    }
    std::wstring text(length, L'\0');
    if (FAILED(AssocQueryStringW(ASSOCF_NOTRUNCATE, what, type.c_str(), L"open", text.data(),
                                 &length))) {
        return {};
    }
    text.resize(length > 0 ? length - 1 : 0);
    return Expanded(text);
}

// The reply as ShellExecuteW's. The program is named apart, where the type names it, so that
// a command line whose program path holds a space unquoted cannot start another program.
std::intptr_t Start(const std::wstring& program, std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.empty() ? nullptr : program.c_str(), commandLine.data(), nullptr,
                        nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
        return SE_ERR_FNF;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return 33;
}

// The path as a started program is given it: a path past MAX_PATH by its short form where
// it has one, which any program can open, else as it is.
std::wstring ArgumentPath(const std::wstring& path) {
    const std::wstring named = ShellPath(path);
    return named.empty() ? path : named;
}

// Through the type's command line, started directly: the application gets the path listed.
// nullopt where the command holds a placeholder only the shell can fill in.
std::optional<std::intptr_t> OpenByCommandLine(const std::wstring& path) {
    const std::wstring type = TypeOf(path);
    const std::wstring command = type.empty() ? std::wstring() : OpenVerb(type, ASSOCSTR_COMMAND);
    if (command.empty()) return SE_ERR_NOASSOC;
    std::optional<std::wstring> line = OpenCommandLine(command, ArgumentPath(path));
    if (!line) return std::nullopt;
    return Start(OpenVerb(type, ASSOCSTR_EXECUTABLE), std::move(*line));
}

// By the item itself, not by its path as a string.
std::intptr_t OpenByItem(HWND owner, const std::wstring& path) {
    PIDLIST_ABSOLUTE item = nullptr;
    if (FAILED(SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr))) return SE_ERR_FNF;
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    // No box of the shell's own: a failure is the program's to tell, as with ShellExecuteW.
    open.fMask = SEE_MASK_INVOKEIDLIST | SEE_MASK_FLAG_NO_UI;
    open.hwnd = owner;
    open.lpVerb = L"open";
    open.lpIDList = item;
    open.nShow = SW_SHOWNORMAL;
    const bool opened = ShellExecuteExW(&open);
    CoTaskMemFree(item);
    // hInstApp holds an SE_ERR_ code where the open failed, more than 32 where it did not.
    const auto reply = reinterpret_cast<std::intptr_t>(open.hInstApp);
    return opened ? std::max<std::intptr_t>(reply, 33) : std::min<std::intptr_t>(reply, 32);
}

// Whether the program runs under Wine, whose ntdll exports its version.
bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Whether the process shows a window of its own within the time.
bool ShowsAWindow(HANDLE process, ::DWORD processId, ::DWORD milliseconds) {
    WaitForInputIdle(process, milliseconds);
    struct Search {
        ::DWORD processId;
        bool found = false;
    } search{processId};
    for (const ::DWORD end = GetTickCount() + milliseconds; !search.found;) {
        EnumWindows(
            [](HWND window, LPARAM context) -> BOOL {
                auto& search = *reinterpret_cast<Search*>(context);
                ::DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == search.processId && IsWindowVisible(window)) search.found = true;
                return search.found ? FALSE : TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (search.found || static_cast<int>(end - GetTickCount()) <= 0) break;
        Sleep(50);
    }
    return search.found;
}

// Wine's Explorer started directly, asked to show the entry selected in its folder: the path
// reaches it as it is (by its short form past MAX_PATH), where Wine's shell call would expand
// any %VAR% in it and show another folder, or none while answering success, and holds no path
// past MAX_PATH. Shown only once Explorer shows a window: it shows none for a folder it cannot
// read (one too deep for it).
bool ShowByWineExplorer(const std::wstring& path) {
    wchar_t windows[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    const std::wstring explorer = std::wstring(windows, length) + L"\\explorer.exe";
    std::wstring line = L"explorer.exe /select,\"" + ArgumentPath(path) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(explorer.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &started)) {
        return false;
    }
    CloseHandle(started.hThread);
    const bool shown = ShowsAWindow(started.hProcess, started.dwProcessId, 5000);
    CloseHandle(started.hProcess);
    return shown;
}

// Whether Wine's shell would take the path for another (it expands %VAR% in it) or cannot
// hold it (past MAX_PATH).
bool NeedsWineExplorer(const std::wstring& path) {
    return Expanded(path) != path || path.size() >= MAX_PATH;
}

// The entry's absolute item id list, to be freed with CoTaskMemFree; null where the shell's
// namespace cannot name it. A path past MAX_PATH is named by its short form.
PIDLIST_ABSOLUTE ItemOf(const std::wstring& path) {
    PIDLIST_ABSOLUTE item = nullptr;
    if (SUCCEEDED(SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr))) return item;
    const std::wstring named = ShellPath(path);
    if (named.empty() || named == path ||
        FAILED(SHParseDisplayName(named.c_str(), nullptr, &item, 0, nullptr))) {
        return nullptr;
    }
    return item;
}

}  // namespace

std::intptr_t WindowsShell::OpenItem(WindowHandle owner, const std::wstring& path) {
    InitialiseCom();
    // A shell may expand %VAR% in the path even of an item (Wine's does), and open another
    // file than the one listed: such a path goes to its type's command line directly.
    // The shell's namespace holds no path past MAX_PATH (Wine's items keep the long names even
    // of a path given by its short form): such a path goes to its type's command line too.
    if (Expanded(path) != path || path.size() >= MAX_PATH) {
        if (const std::optional<std::intptr_t> reply = OpenByCommandLine(path)) return *reply;
    }
    return OpenByItem(reinterpret_cast<HWND>(owner), path);
}

bool WindowsShell::ShowItemInFolder(const std::wstring& path) {
    InitialiseCom();
    if (UnderWine() && NeedsWineExplorer(path)) return ShowByWineExplorer(path);
    PIDLIST_ABSOLUTE item = ItemOf(path);
    if (item == nullptr) return false;
    // With no child items, the folder's own identifier names the one item to select. S_FALSE
    // is a call that showed nothing.
    const HRESULT result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
    return result == S_OK;
}

bool WindowsShell::ShowItemsInFolder(const std::wstring& folder,
                                     const std::vector<std::wstring>& paths) {
    if (paths.empty()) return false;
    if (paths.size() == 1) return ShowItemInFolder(paths.front());
    InitialiseCom();
    // Wine's Explorer selects one entry of the folder it is started on: the first. A folder
    // of the selection is shown in one window however its entries are reached.
    if (UnderWine() && (NeedsWineExplorer(folder) ||
                        std::any_of(paths.begin(), paths.end(), NeedsWineExplorer))) {
        return ShowByWineExplorer(paths.front());
    }
    // Each entry as a child of the folder: the last identifier of its own absolute list, where
    // that list's parent is the folder's, taken from the first entry's list so that both are
    // spelt alike (an entry gone meanwhile is left out).
    std::vector<PIDLIST_ABSOLUTE> items;
    for (const std::wstring& path : paths) {
        if (const PIDLIST_ABSOLUTE item = ItemOf(path)) items.push_back(item);
    }
    if (items.empty()) return false;
    const PIDLIST_ABSOLUTE folderItem = ILClone(items.front());
    std::vector<PCUITEMID_CHILD> children;
    if (folderItem != nullptr && ILRemoveLastID(folderItem)) {
        for (const PIDLIST_ABSOLUTE item : items) {
            if (ILIsParent(folderItem, item, TRUE)) children.push_back(ILFindLastID(item));
        }
    }
    // S_FALSE is a call that showed nothing.
    const bool shown =
        !children.empty() &&
        SHOpenFolderAndSelectItems(folderItem, static_cast<UINT>(children.size()),
                                   children.data(), 0) == S_OK;
    for (const PIDLIST_ABSOLUTE item : items) CoTaskMemFree(item);
    ILFree(folderItem);
    return shown;
}

long WindowsShell::OpenWithDialog(WindowHandle owner, const std::wstring& path) {
    InitialiseCom();
    // As Explorer's Open With: the choice may be kept for the type, and the item is opened.
    const std::wstring named = ShellPath(path);
    OPENASINFO info{};
    info.pcszFile = named.empty() ? path.c_str() : named.c_str();
    info.oaifInFlags = OAIF_ALLOW_REGISTRATION | OAIF_REGISTER_EXT | OAIF_EXEC;
    return SHOpenWithDialog(reinterpret_cast<HWND>(owner), &info);
}

}  // namespace halvory::win32
