#include "platform/win32/win32_file_search.h"

#include "platform/win32/kernel32_search.h"

namespace halvory::win32 {

DWORD Win32FileSearch::GetLogicalDrives() { return kernel32::LogicalDrives(); }

SearchHandle Win32FileSearch::FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) {
    return kernel32::FindFirst(fileName, findData);
}

BOOL Win32FileSearch::FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) {
    return kernel32::FindNext(search, findData);
}

BOOL Win32FileSearch::FindClose(SearchHandle search) { return kernel32::Close(search); }

DWORD Win32FileSearch::GetLastError() { return kernel32::LastError(); }

}  // namespace halvory::win32
