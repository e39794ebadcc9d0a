/*
 * Walks the command once, copying plain characters and replacing placeholders; the inserted path
 * is not scanned again, so a percent sign in it stays as it is.
 */
#include "platform/win32/open_command.h"

namespace halvory::win32 {

std::optional<std::wstring> OpenCommandLine(const std::wstring& command, const std::wstring& path) {
    std::wstring line;
    bool quoted = false;
    for (size_t i = 0; i < command.size(); ++i) {
        const wchar_t c = command[i];
        if (c == L'"') quoted = !quoted;
        if (c != L'%') {
            line += c;
            continue;
        }
        // Steps onto the placeholder's character; a percent sign that ends the command has none.
        if (++i == command.size()) return std::nullopt;
        const wchar_t placeholder = command[i];
        if (placeholder == L'1' || placeholder == L'L' || placeholder == L'l' ||
            placeholder == L'V' || placeholder == L'v') {
            // For C:\a b.txt, app %1 gains quotes here, while app "%1" already has them.
            const bool quote = !quoted && path.find(L' ') != std::wstring::npos;
            line += quote ? L'"' + path + L'"' : path;
        } else if (placeholder == L'%') {
            line += L'%';
        } else if (placeholder != L'*' && !(placeholder >= L'2' && placeholder <= L'9')) {
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace halvory::win32
