#include "platform/win32/win32_file_search.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "platform/win32/kernel32_search.h"

namespace halvory::win32 {
namespace {

class Kernel32Search final : public FileSearch {
public:
    DWORD GetLogicalDrives() override { return kernel32::LogicalDrives(); }
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override {
        return kernel32::FindFirst(fileName, findData);
    }
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override {
        return kernel32::FindNext(search, findData);
    }
    BOOL FindClose(SearchHandle search) override { return kernel32::Close(search); }
    DWORD GetLastError() override { return kernel32::LastError(); }
};

class Kernel32Identity final : public FolderIdentity {
public:
    bool Index(const std::string& path, std::uint64_t* index) override {
        return kernel32::FolderIndex(path.c_str(), index);
    }
    bool Same(const std::string& first, const std::string& second) override {
        return kernel32::SameFolder(first.c_str(), second.c_str());
    }
};

// A chain folder's path as the identity takes it: a drive's root keeps its backslash, as "C:"
// alone names the drive's current folder.
std::string_view Unslashed(std::string_view folder) {
    if (!(folder.size() == 3 && folder[1] == ':')) folder.remove_suffix(1);
    return folder;
}

std::string_view NameOf(const WIN32_FIND_DATA& entry) {
    return {entry.cFileName, strnlen(entry.cFileName, sizeof entry.cFileName)};
}

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// "." and ".." are the folder and its parent, never a link of the folder's own, even where the
// parent reads as one (a mount point under Wine).
void PassOverLink(WIN32_FIND_DATA* entry) {
    if ((entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDotEntry(NameOf(*entry)) &&
        IsFolderLink(entry->dwFileAttributes, entry->dwReserved0)) {
        entry->dwFileAttributes &= ~FILE_ATTRIBUTE_DIRECTORY;
    }
}

// The folder of a listing of every entry ("C:\a\b\" of "C:\a\b\*.*"); empty for any other
// search.
std::string_view ListedFolder(std::string_view fileName) {
    const size_t slash = fileName.rfind('\\');
    if (slash == std::string_view::npos || fileName.substr(slash + 1) != "*.*") return {};
    return fileName.substr(0, slash + 1);
}

bool HasDotPart(std::string_view folder) {
    for (size_t start = 0; start < folder.size();) {
        size_t end = folder.find('\\', start);
        if (end == std::string_view::npos) end = folder.size();
        const std::string_view part = folder.substr(start, end - start);
        if (part == "." || part == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool IsFolderLink(DWORD attributes, DWORD reparseTag) {
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    return reparseTag == IO_REPARSE_TAG_SYMLINK || reparseTag == IO_REPARSE_TAG_MOUNT_POINT ||
           reparseTag == 0;
}

Win32FileSearch::Win32FileSearch()
    : ownEntries_(std::make_unique<Kernel32Search>()),
      ownIdentity_(std::make_unique<Kernel32Identity>()),
      entries_(*ownEntries_),
      identity_(*ownIdentity_) {}

Win32FileSearch::Win32FileSearch(FileSearch& entries, FolderIdentity& identity)
    : entries_(entries), identity_(identity) {}

Win32FileSearch::~Win32FileSearch() = default;

DWORD Win32FileSearch::GetLogicalDrives() { return entries_.GetLogicalDrives(); }

SearchHandle Win32FileSearch::FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) {
    const SearchHandle search = entries_.FindFirstFileA(fileName, findData);
    if (search == INVALID_HANDLE_VALUE) return search;
    PassOverLink(findData);
    const std::string_view folder = ListedFolder(fileName);
    if (folder.empty()) return search;
    // The walk steps down one plain name at a time; "." or ".." below its folder is a
    // pattern's folder part ("..\*.*"), which the kernel resolves, not the chain's text.
    const bool step = chain_.empty() || !folder.starts_with(chain_.back().path) ||
                      !HasDotPart(folder.substr(chain_.back().path.size()));
    listings_.push_back({search, std::string(folder), step, false});
    if (step) {
        EnterChain(listings_.back().folder);
        Check(chain_.back(), findData);
    }
    return search;
}

BOOL Win32FileSearch::FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) {
    if (!entries_.FindNextFileA(search, findData)) {
        if (Listing* listing = Open(search)) listing->ended = true;
        return 0;
    }
    PassOverLink(findData);
    if (findData->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (ChainFolder* folder = Listed(search)) Check(*folder, findData);
    }
    return 1;
}

BOOL Win32FileSearch::FindClose(SearchHandle search) {
    if (Listing* listing = Open(search)) {
        // A search left before its end (the probe of a typed folder, a stopped run) ends the
        // chain: the run that follows starts it again from its own folder, so that a typed
        // path with "." or ".." in it is never taken for a pattern's folder part below the
        // last run's folder.
        if (!listing->ended) chain_.clear();
        listings_.erase(listings_.begin() + (listing - listings_.data()));
    }
    return entries_.FindClose(search);
}

DWORD Win32FileSearch::GetLastError() { return entries_.GetLastError(); }

// The chain follows the walk by the paths it opens: a folder that the last one's listing handed
// out is the next step down, with the identity that listing took; any other folder starts the
// chain again from its drive's root, each folder on its path known by what the kernel opens
// for it, "." and ".." resolved. A folder opened is never itself passed over, though a typed
// one may be a link to a folder above it; only what is listed in it is checked.
void Win32FileSearch::EnterChain(const std::string& folder) {
    while (!chain_.empty() && !folder.starts_with(chain_.back().path)) chain_.pop_back();
    if (!chain_.empty() && chain_.back().path == folder) {
        // Listed again (the lister's "*.*" after the walker's): identities are taken afresh.
        chain_.back().subfolders.clear();
        return;
    }
    if (!chain_.empty()) {
        std::string_view name = std::string_view(folder).substr(chain_.back().path.size());
        name.remove_suffix(1);
        for (const auto& [subfolder, id] : chain_.back().subfolders) {
            if (subfolder == name) {
                chain_.push_back({folder, true, id, {}});
                return;
            }
        }
    }
    chain_.clear();
    const bool onDrive = folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\';
    for (size_t end = onDrive ? 2 : folder.size() - 1; end < folder.size();
         end = folder.find('\\', end + 1)) {
        std::string path = folder.substr(0, end + 1);
        const size_t start = chain_.empty() ? 0 : chain_.back().path.size();
        const std::string_view part = std::string_view(path).substr(start, end - start);
        // Resolved by the text, as Windows resolves them: the folder stays, or its parent is
        // the folder again, under the longer name.
        if (!chain_.empty() && (part == "." || part == "..")) {
            if (part == ".." && chain_.size() > 1) chain_.pop_back();
            chain_.back().path = std::move(path);
            continue;
        }
        ChainFolder above;
        above.path = std::move(path);
        above.known = identity_.Index(std::string(Unslashed(above.path)), &above.index);
        chain_.push_back(std::move(above));
    }
}

void Win32FileSearch::Check(ChainFolder& folder, WIN32_FIND_DATA* entry) {
    if (!(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    const std::string_view name = NameOf(*entry);
    // ".", ".." and the folders the walk passes over by their names.
    if (name.empty() || name[0] == '.') return;
    thread_local std::string path, above;
    path.assign(folder.path).append(name);
    std::uint64_t index;
    if (!identity_.Index(path, &index)) return;
    for (const ChainFolder& ancestor : chain_) {
        if (ancestor.known && ancestor.index == index &&
            identity_.Same(above.assign(Unslashed(ancestor.path)), path)) {
            entry->dwFileAttributes &= ~FILE_ATTRIBUTE_DIRECTORY;
            return;
        }
        if (&ancestor == &folder) break;
    }
    folder.subfolders.emplace_back(name, index);
}

Win32FileSearch::Listing* Win32FileSearch::Open(SearchHandle search) {
    for (Listing& listing : listings_) {
        if (listing.handle == search) return &listing;
    }
    return nullptr;
}

Win32FileSearch::ChainFolder* Win32FileSearch::Listed(SearchHandle search) {
    const Listing* listing = Open(search);
    if (!listing || !listing->step) return nullptr;
    for (auto folder = chain_.rbegin(); folder != chain_.rend(); ++folder) {
        if (folder->path == listing->folder) return &*folder;
    }
    return nullptr;
}

}  // namespace halvory::win32
