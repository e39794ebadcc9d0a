// The one translation unit that sees both our file-search declarations and windows.h. Ours
// come first, before windows.h can turn their names into macros; what the checks below need
// of them is taken under names windows.h does not know.
#include "platform/win32/kernel32_search.h"

#include <cstddef>

namespace halvory::win32::kernel32 {
namespace {
using OurFindData = halvory::WIN32_FIND_DATA;
using OurFileTime = halvory::FILETIME;
constexpr int kOurMaxPath = halvory::MAX_PATH;
constexpr DWORD kOurDirectory = halvory::FILE_ATTRIBUTE_DIRECTORY;
constexpr SearchHandle kOurInvalidHandle = halvory::INVALID_HANDLE_VALUE;
constexpr DWORD kOurErrors[] = {
    halvory::ERROR_SUCCESS,          halvory::ERROR_FILE_NOT_FOUND,
    halvory::ERROR_PATH_NOT_FOUND,   halvory::ERROR_ACCESS_DENIED,
    halvory::ERROR_INVALID_HANDLE,   halvory::ERROR_NOT_ENOUGH_MEMORY,
    halvory::ERROR_NO_MORE_FILES,    halvory::ERROR_NOT_READY,
    halvory::ERROR_INVALID_NAME,     halvory::ERROR_FILENAME_EXCED_RANGE};
}  // namespace
}  // namespace halvory::win32::kernel32

#include <windows.h>

namespace halvory::win32::kernel32 {
namespace {

// Our record is handed to kernel32 as its own: every field must sit where kernel32 writes it.
static_assert(sizeof(OurFindData) == sizeof(WIN32_FIND_DATAA));
static_assert(alignof(OurFindData) == alignof(WIN32_FIND_DATAA));
static_assert(sizeof(OurFileTime) == sizeof(::FILETIME));
#define HALVORY_SAME_OFFSET(field) \
    static_assert(offsetof(OurFindData, field) == offsetof(WIN32_FIND_DATAA, field), #field)
HALVORY_SAME_OFFSET(dwFileAttributes);
HALVORY_SAME_OFFSET(ftCreationTime);
HALVORY_SAME_OFFSET(ftLastAccessTime);
HALVORY_SAME_OFFSET(ftLastWriteTime);
HALVORY_SAME_OFFSET(nFileSizeHigh);
HALVORY_SAME_OFFSET(nFileSizeLow);
HALVORY_SAME_OFFSET(dwReserved0);
HALVORY_SAME_OFFSET(dwReserved1);
HALVORY_SAME_OFFSET(cFileName);
HALVORY_SAME_OFFSET(cAlternateFileName);
#undef HALVORY_SAME_OFFSET
static_assert(sizeof(OurFindData::cFileName) == sizeof(WIN32_FIND_DATAA::cFileName));
static_assert(sizeof(OurFindData::cAlternateFileName) ==
              sizeof(WIN32_FIND_DATAA::cAlternateFileName));

static_assert(kOurMaxPath == MAX_PATH);
static_assert(kOurDirectory == FILE_ATTRIBUTE_DIRECTORY);
static_assert(sizeof(SearchHandle) == sizeof(HANDLE));
static_assert(kOurInvalidHandle == -1);  // INVALID_HANDLE_VALUE is (HANDLE)(LONG_PTR)-1
static_assert(kOurErrors[0] == ERROR_SUCCESS && kOurErrors[1] == ERROR_FILE_NOT_FOUND &&
              kOurErrors[2] == ERROR_PATH_NOT_FOUND && kOurErrors[3] == ERROR_ACCESS_DENIED &&
              kOurErrors[4] == ERROR_INVALID_HANDLE && kOurErrors[5] == ERROR_NOT_ENOUGH_MEMORY &&
              kOurErrors[6] == ERROR_NO_MORE_FILES && kOurErrors[7] == ERROR_NOT_READY &&
              kOurErrors[8] == ERROR_INVALID_NAME &&
              kOurErrors[9] == ERROR_FILENAME_EXCED_RANGE);

WIN32_FIND_DATAA* Native(OurFindData* findData) {
    return reinterpret_cast<WIN32_FIND_DATAA*>(findData);
}
HANDLE Native(SearchHandle search) { return reinterpret_cast<HANDLE>(search); }

}  // namespace

DWORD LogicalDrives() { return ::GetLogicalDrives(); }

SearchHandle FindFirst(const char* fileName, OurFindData* findData) {
    return reinterpret_cast<SearchHandle>(::FindFirstFileA(fileName, Native(findData)));
}

BOOL FindNext(SearchHandle search, OurFindData* findData) {
    return ::FindNextFileA(Native(search), Native(findData));
}

BOOL Close(SearchHandle search) { return ::FindClose(Native(search)); }

DWORD LastError() { return ::GetLastError(); }

}  // namespace halvory::win32::kernel32
