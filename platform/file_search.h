// The four kernel file-search functions the program reads the file system through, in their
// narrow-character form, with the record and constants they use. Names and values are the
// kernel's own; names and paths travel in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <span>
#include <string>
#include <string_view>

#include "platform/basic_types.h"

namespace halvory {

inline constexpr int MAX_PATH = 260;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Bytes of an entry record's name, its final NUL included: a UTF-8 name of any length either
// platform returns fits (255 UTF-16 units on Windows take at most 765 bytes; a FUSE file system
// on Linux may give up to 1,024), and so does a name as long as the longest path Linux opens.
inline constexpr std::size_t kEntryNameSize = 4096;

// The kernel's WIN32_FIND_DATA with every field meaning what it means there, but its own
// layout: the name, in UTF-8, is not limited to MAX_PATH. On Windows it is filled from the wide
// record.
struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[kEntryNameSize];
    char cAlternateFileName[14];
};

// An opaque search handle; wide enough to carry a kernel HANDLE.
using SearchHandle = std::intptr_t;
inline constexpr SearchHandle INVALID_HANDLE_VALUE = -1;

// An entry as a walk reads it: its name and whether it is a folder, and nothing else.
struct FoundEntry {
    std::string_view name;
    bool isFolder;
};

// Values of the last-error query, as the kernel numbers them.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;  // the folder was read; nothing matched
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;  // no such folder
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;  // no descriptor or handle left to open it
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_NOT_READY = 21;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

class FileSearch {
public:
    virtual ~FileSearch() = default;

    // Bit i set: the drive with letter 'A' + i exists.
    virtual DWORD GetLogicalDrives() = 0;
    // fileName is a folder path ending in a backslash followed by a pattern.
    virtual SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) = 0;
    virtual BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) = 0;
    // The next entries of an open search, those FindNextFileA would give one by one: some or
    // all of the rest. None once none is left or for a handle that is no open search,
    // GetLastError telling which. For a caller that reads only names and the folder bit, so
    // that a search which has the entries at hand need not fill a record for each. They stay
    // valid until the next call for the search or its close. last is set when none is left
    // after them, so that the caller need not ask again (never by the one-by-one default, which
    // cannot tell).
    virtual std::span<const FoundEntry> FindNextEntries(SearchHandle search, bool& last) {
        last = false;
        if (!FindNextFileA(search, &nextEntry_)) return {};
        next_ = {{nextEntry_.cFileName, strnlen(nextEntry_.cFileName, kEntryNameSize)},
                 (nextEntry_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
        return {&next_, 1};
    }
    // Nonzero when an open search was closed; zero for anything else.
    virtual BOOL FindClose(SearchHandle search) = 0;
    // Where the walk is, said by the walk, so that a search need not work it out from the
    // text. EnterFolder(name): the walk goes into a folder, and its next search is that
    // folder's search for every entry. Where a walk starts, name is the typed folder (a path
    // ending in a backslash, as the search's text spells it); inside a walk, it is a subfolder
    // of the folder the walk is in, by its name (never with a backslash) as that folder's last
    // search gave it. LeaveFolder: the walk is back in the folder it came from. Until the next
    // of these, a search whose text is the folder's path followed by a pattern without a
    // backslash is of that folder. A search that ignores them answers by the text alone.
    virtual void EnterFolder(std::string_view name) { static_cast<void>(name); }
    virtual void LeaveFolder() noexcept {}
    // The walk that began with the last typed folder is over: whatever the search kept open
    // for the folders below it (a descriptor keeps its drive busy) is let go.
    virtual void EndOfWalk() noexcept {}
    // Why the last call of this interface failed.
    virtual DWORD GetLastError() = 0;

    // A path typed in the platform's own spelling (on Linux "/usr/share" or "~/notes"), as the
    // drive path it names; any other text as it was typed.
    virtual std::string DrivePathOf(std::string_view typed) { return std::string(typed); }

private:
    // Where FindNextEntries, one by one, receives the entry it hands out.
    WIN32_FIND_DATA nextEntry_{};
    FoundEntry next_{};
};

}  // namespace halvory
