// The program's file search on Windows: kernel32's own functions, in their wide forms, with
// names and paths in UTF-8 (see wide_names.h).
#pragma once

#include "platform/file_search.h"

namespace halvory::win32 {

class Win32FileSearch final : public FileSearch {
public:
    DWORD GetLogicalDrives() override;
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override;
    BOOL FindClose(SearchHandle search) override;
    DWORD GetLastError() override;
};

}  // namespace halvory::win32
