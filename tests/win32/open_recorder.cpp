// Stands in for the application a file type opens with: writes the path it was given, as the
// UTF-16 units it came in, to the record file. Usage: open_recorder RECORD_FILE PATH
#include <windows.h>
#include <shellapi.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 3) return 2;
    const HANDLE record = CreateFileW(arguments[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (record == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const DWORD bytes = static_cast<DWORD>(lstrlenW(arguments[2]) * sizeof(wchar_t));
    const bool wrote =
        WriteFile(record, arguments[2], bytes, &written, nullptr) && written == bytes;
    CloseHandle(record);
    LocalFree(arguments);
    return wrote ? 0 : 1;
}
