// Sees windows.h only.
#include "tests/win32/wide_files.h"

#include <windows.h>

namespace halvory::testing {

bool MakeWideFolder(const std::wstring& path) { return CreateDirectoryW(path.c_str(), nullptr); }

bool MakeWideFile(const std::wstring& path) {
    // CREATE_NEW fails if the file exists. Share mode 0 would block RemoveWideFile while this
    // handle stayed open.
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

// Succeeds only on an empty folder, so remove the files in it first.
bool RemoveWideFolder(const std::wstring& path) { return RemoveDirectoryW(path.c_str()); }

bool RemoveWideFile(const std::wstring& path) { return DeleteFileW(path.c_str()); }

}  // namespace halvory::testing
