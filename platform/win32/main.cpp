// halvory.exe: the main window on user32 over kernel32's file search. A GUI program (no
// console); mingw's start-up code calls main for it as for a console one.
#include "platform/win32/shell_actions.h"
#include "platform/win32/win32_file_search.h"
#include "platform/win32/win32_toolkit.h"
#include "window/form1.h"

int main() {
    // Run reports a handler's failure itself; this is for one before the window exists.
    try {
        halvory::win32::Win32FileSearch files;
        halvory::win32::WindowsShell shell;
        halvory::win32::Win32Toolkit toolkit(shell);
        halvory::Form1 form(files, toolkit);
        return toolkit.Run(form);
    } catch (...) {
        return 1;
    }
}
