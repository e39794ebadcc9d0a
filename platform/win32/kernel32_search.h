// The four kernel32 file-search functions and GetLastError, called through neutral names so
// that no translation unit of ours has to see windows.h, whose macros (MAX_PATH,
// INVALID_HANDLE_VALUE, WIN32_FIND_DATA, ERROR_*) would rewrite our own names. The search reads
// the wide (W) functions and fills our record with the UTF-8 of each name.
#pragma once

#include <cstdint>

#include "platform/file_search.h"
namespace halvory::win32::kernel32 {

DWORD LogicalDrives();
SearchHandle FindFirst(const char* fileName, WIN32_FIND_DATA* findData);
BOOL FindNext(SearchHandle search, WIN32_FIND_DATA* findData);
BOOL Close(SearchHandle search);
DWORD LastError();
// Folders by their paths (UTF-8, no final backslash but a drive root's), as FolderIdentity.
bool FolderIndex(const char* path, std::uint64_t* index);
bool SameFolder(const char* first, const char* second);

}  // namespace halvory::win32::kernel32
