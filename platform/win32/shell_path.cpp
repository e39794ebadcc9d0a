#include "platform/win32/shell_path.h"

#include <windows.h>

namespace halvory::win32 {

namespace {

constexpr wchar_t kExtended[] = L"\\\\?\\";
constexpr size_t kExtendedLength = 4;

}  // namespace

std::wstring ExtendedPath(const std::wstring& path) {
    if (path.size() < MAX_PATH || path.starts_with(kExtended)) return path;
    // A share's path, \\server\share\..., takes the prefix's UNC form.
    if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    return kExtended + path;
}

std::wstring ShellPath(const std::wstring& path) {
    if (path.size() < MAX_PATH) return path;
    const std::wstring extended = ExtendedPath(path);
    const DWORD needed = GetShortPathNameW(extended.c_str(), nullptr, 0);
    if (needed == 0) return {};
    std::wstring shortened(needed, L'\0');
    const DWORD written = GetShortPathNameW(extended.c_str(), shortened.data(), needed);
    if (written == 0 || written >= needed) return {};
    shortened.resize(written);
    if (shortened.starts_with(L"\\\\?\\UNC\\")) {
        shortened = L"\\\\" + shortened.substr(8);
    } else if (shortened.starts_with(kExtended)) {
        shortened.erase(0, kExtendedLength);
    }
    return shortened.size() < MAX_PATH ? shortened : std::wstring();
}

}  // namespace halvory::win32
