// The one translation unit that sees both our file-search declarations and windows.h. Ours
// come first, before windows.h can turn their names into macros; what the code below needs
// of them is taken under names windows.h does not know.
#include "platform/win32/kernel32_search.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/win32/wide_names.h"
#include "platform/win32/win32_file_search.h"

namespace halvory::win32::kernel32 {
namespace {
using OurFindData = halvory::WIN32_FIND_DATA;
using OurFileTime = halvory::FILETIME;
constexpr int kOurMaxPath = halvory::MAX_PATH;
constexpr DWORD kOurDirectory = halvory::FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kOurReparsePoint = halvory::win32::FILE_ATTRIBUTE_REPARSE_POINT;
constexpr DWORD kOurMountPoint = halvory::win32::IO_REPARSE_TAG_MOUNT_POINT;
constexpr DWORD kOurSymlink = halvory::win32::IO_REPARSE_TAG_SYMLINK;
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

namespace {

// Attributes only, which a folder that lists its entries grants; the backup flag is what opens
// a folder at all.
HANDLE OpenFolder(const char* path) {
    thread_local std::wstring wide;
    if (!WideFromUtf8(path, wide)) return INVALID_HANDLE_VALUE;
    return ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

struct FullId {
    std::uint64_t volume = 0;
    unsigned char file[16] = {};
};

bool FullIdOf(const char* path, FullId* id) {
    const HANDLE folder = OpenFolder(path);
    if (folder == INVALID_HANDLE_VALUE) return false;
    FILE_ID_INFO full;
    BY_HANDLE_FILE_INFORMATION brief;
    bool known = ::GetFileInformationByHandleEx(folder, FileIdInfo, &full, sizeof full);
    if (known) {
        static_assert(sizeof full.FileId.Identifier == sizeof id->file);
        id->volume = full.VolumeSerialNumber;
        std::memcpy(id->file, full.FileId.Identifier, sizeof id->file);
    } else if ((known = ::GetFileInformationByHandle(folder, &brief))) {
        // A file system without 128-bit ids (FAT, some network redirectors).
        id->volume = brief.dwVolumeSerialNumber;
        std::memcpy(id->file, &brief.nFileIndexLow, sizeof brief.nFileIndexLow);
        std::memcpy(id->file + 4, &brief.nFileIndexHigh, sizeof brief.nFileIndexHigh);
    }
    ::CloseHandle(folder);
    return known;
}

}  // namespace

// The index alone comes from ntdll, which every Windows process has loaded: kernel32 answers
// it only together with the volume's serial.
bool FolderIndex(const char* path, std::uint64_t* index) {
    struct StatusBlock {
        void* status;
        ULONG_PTR information;
    };
    using Query = LONG(WINAPI*)(HANDLE, StatusBlock*, void*, ULONG, int);
    constexpr int kFileInternalInformation = 6;
    static const Query query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    const HANDLE folder = OpenFolder(path);
    if (folder == INVALID_HANDLE_VALUE) return false;
    bool known;
    if (query) {
        StatusBlock status;
        LARGE_INTEGER number;
        known = query(folder, &status, &number, sizeof number, kFileInternalInformation) >= 0;
        *index = static_cast<std::uint64_t>(number.QuadPart);
    } else {
        BY_HANDLE_FILE_INFORMATION brief;
        known = ::GetFileInformationByHandle(folder, &brief);
        *index = std::uint64_t{brief.nFileIndexHigh} << 32 | brief.nFileIndexLow;
    }
    ::CloseHandle(folder);
    return known;
}

bool SameFolder(const char* first, const char* second) {
    FullId one, other;
    return FullIdOf(first, &one) && FullIdOf(second, &other) && one.volume == other.volume &&
           std::memcmp(one.file, other.file, sizeof one.file) == 0;
}

}  // namespace halvory::win32::kernel32
