// The one translation unit that sees both our file-search declarations and windows.h. Ours
// come first, before windows.h can turn their names into macros; what the code below needs
// of them is taken under names windows.h does not know.
#include "platform/win32/kernel32_search.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win32/wide_names.h"

namespace halvory::win32::kernel32 {
namespace {
using OurFindData = halvory::WIN32_FIND_DATA;
using OurFileTime = halvory::FILETIME;
constexpr int kOurMaxPath = halvory::MAX_PATH;
constexpr DWORD kOurDirectory = halvory::FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kOurReparsePoint = halvory::win32::FILE_ATTRIBUTE_REPARSE_POINT;
constexpr DWORD kOurMountPoint = halvory::win32::IO_REPARSE_TAG_MOUNT_POINT;
constexpr DWORD kOurSymlink = halvory::win32::IO_REPARSE_TAG_SYMLINK;
using OurFolderId = halvory::win32::FolderId;
constexpr SearchHandle kOurInvalidHandle = halvory::INVALID_HANDLE_VALUE;
constexpr DWORD kOurInvalidName = halvory::ERROR_INVALID_NAME;
constexpr DWORD kOurErrors[] = {
    halvory::ERROR_SUCCESS,          halvory::ERROR_FILE_NOT_FOUND,
    halvory::ERROR_PATH_NOT_FOUND,   halvory::ERROR_ACCESS_DENIED,
    halvory::ERROR_INVALID_HANDLE,   halvory::ERROR_NOT_ENOUGH_MEMORY,
    halvory::ERROR_NO_MORE_FILES,    halvory::ERROR_NOT_READY,
    halvory::ERROR_INVALID_NAME,     halvory::ERROR_FILENAME_EXCED_RANGE};
}  // namespace
}  // namespace halvory::win32::kernel32

#include <windows.h>
#include <winternl.h>

namespace halvory::win32::kernel32 {
namespace {

// Our record is filled from the wide one, field by field; the name, as UTF-8, must fit whole.
static_assert(sizeof(OurFileTime) == sizeof(::FILETIME));
static_assert(sizeof(OurFindData::cFileName) >
              3 * (sizeof(WIN32_FIND_DATAW::cFileName) / sizeof(WCHAR) - 1));
static_assert(sizeof(OurFindData::cAlternateFileName) ==
              sizeof(WIN32_FIND_DATAA::cAlternateFileName));

static_assert(kOurMaxPath == MAX_PATH);
static_assert(kOurDirectory == FILE_ATTRIBUTE_DIRECTORY);
static_assert(kOurReparsePoint == FILE_ATTRIBUTE_REPARSE_POINT);
static_assert(kOurMountPoint == IO_REPARSE_TAG_MOUNT_POINT);
static_assert(kOurSymlink == IO_REPARSE_TAG_SYMLINK);
static_assert(sizeof(SearchHandle) == sizeof(HANDLE));
static_assert(kOurInvalidHandle == -1);  // INVALID_HANDLE_VALUE is (HANDLE)(LONG_PTR)-1
static_assert(kOurErrors[0] == ERROR_SUCCESS && kOurErrors[1] == ERROR_FILE_NOT_FOUND &&
              kOurErrors[2] == ERROR_PATH_NOT_FOUND && kOurErrors[3] == ERROR_ACCESS_DENIED &&
              kOurErrors[4] == ERROR_INVALID_HANDLE && kOurErrors[5] == ERROR_NOT_ENOUGH_MEMORY &&
              kOurErrors[6] == ERROR_NO_MORE_FILES && kOurErrors[7] == ERROR_NOT_READY &&
              kOurErrors[8] == ERROR_INVALID_NAME &&
              kOurErrors[9] == ERROR_FILENAME_EXCED_RANGE);

HANDLE Native(SearchHandle search) { return reinterpret_cast<HANDLE>(search); }

OurFileTime Ours(const ::FILETIME& time) { return {time.dwLowDateTime, time.dwHighDateTime}; }

// A name of the wide record into a field of ours, ended by a NUL; false when it does not fit.
bool CopyName(const WCHAR* name, size_t capacity, char* field, size_t fieldSize) {
    thread_local std::string utf8;
    Utf8FromWide(std::wstring_view(name, wcsnlen(name, capacity)), utf8);
    if (utf8.size() >= fieldSize) return false;
    std::memcpy(field, utf8.data(), utf8.size());
    field[utf8.size()] = '\0';
    return true;
}

void Fill(const WIN32_FIND_DATAW& wide, OurFindData* findData) {
    findData->dwFileAttributes = wide.dwFileAttributes;
    findData->ftCreationTime = Ours(wide.ftCreationTime);
    findData->ftLastAccessTime = Ours(wide.ftLastAccessTime);
    findData->ftLastWriteTime = Ours(wide.ftLastWriteTime);
    findData->nFileSizeHigh = wide.nFileSizeHigh;
    findData->nFileSizeLow = wide.nFileSizeLow;
    findData->dwReserved0 = wide.dwReserved0;
    findData->dwReserved1 = wide.dwReserved1;
    // Always fits (the assertion above).
    CopyName(wide.cFileName, std::size(wide.cFileName), findData->cFileName,
             sizeof findData->cFileName);
    // A short name is at most 12 characters, but not always ASCII; one whose UTF-8 is longer
    // than its field is left empty, as for a name without one.
    if (!CopyName(wide.cAlternateFileName, std::size(wide.cAlternateFileName),
                  findData->cAlternateFileName, sizeof findData->cAlternateFileName)) {
        findData->cAlternateFileName[0] = '\0';
    }
}

std::uint64_t Ticks(const LARGE_INTEGER& time) { return static_cast<std::uint64_t>(time.QuadPart); }

// The file index through ntdll: kernel32's GetFileInformationByHandle also asks for the
// volume's serial, which under Wine is a round trip to its mount manager and makes the whole
// identity four times as dear. Where ntdll lacks the call, kernel32's answer is taken.
bool FileIndex(HANDLE file, std::uint64_t* index) {
    using Query = LONG(WINAPI*)(HANDLE, IO_STATUS_BLOCK*, void*, ULONG, ULONG);
    constexpr ULONG kFileInternalInformation = 6;
    static const Query query = [] {
        const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<Query>(
                           reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQueryInformationFile")))
                     : nullptr;
    }();
    if (query) {
        IO_STATUS_BLOCK status;
        LARGE_INTEGER number;
        if (query(file, &status, &number, sizeof number, kFileInternalInformation) != 0) {
            return false;
        }
        *index = static_cast<std::uint64_t>(number.QuadPart);
        return true;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!::GetFileInformationByHandle(file, &information)) return false;
    *index = std::uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow;
    return true;
}

}  // namespace

DWORD LogicalDrives() { return ::GetLogicalDrives(); }

SearchHandle FindFirst(const char* fileName, OurFindData* findData) {
    thread_local std::wstring wide;
    if (!WideFromUtf8(fileName, wide)) {
        ::SetLastError(kOurInvalidName);
        return kOurInvalidHandle;
    }
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileW(wide.c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) Fill(entry, findData);
    return reinterpret_cast<SearchHandle>(search);
}

BOOL FindNext(SearchHandle search, OurFindData* findData) {
    WIN32_FIND_DATAW entry;
    if (!::FindNextFileW(Native(search), &entry)) return FALSE;
    Fill(entry, findData);
    return TRUE;
}

BOOL Close(SearchHandle search) { return ::FindClose(Native(search)); }

DWORD LastError() { return ::GetLastError(); }

bool IdentifyFolder(const char* path, OurFolderId* id) {
    thread_local std::wstring wide;
    if (!WideFromUtf8(path, wide)) return false;
    // Attributes only, which a folder that lists its entries grants; the backup flag is what
    // opens a folder at all.
    const HANDLE folder = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    FILE_BASIC_INFO times;
    const bool known =
        ::GetFileInformationByHandleEx(folder, FileBasicInfo, &times, sizeof times) &&
        FileIndex(folder, &id->index);
    ::CloseHandle(folder);
    if (!known) return false;
    id->created = Ticks(times.CreationTime);
    id->written = Ticks(times.LastWriteTime);
    return true;
}

}  // namespace halvory::win32::kernel32
