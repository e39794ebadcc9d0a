// Sees windows.h only; Wine's ntdll exports wine_get_version, Windows' does not.
#include "tests/win32/running_under_wine.h"

#include <windows.h>

namespace halvory::testing {

bool RunningUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace halvory::testing
