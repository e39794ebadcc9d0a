#include "platform/win32/win32_file_search.h"

#include <cstring>
#include <optional>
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
    const std::string_view text(fileName);
    constexpr std::string_view kEveryEntry = "*.*";
    Listing listing{search, kTyped};
    if (const std::optional<std::string_view> pattern = walk_.PatternInTop(text)) {
        if (*pattern != kEveryEntry) return search;
        // The folder the walk said it is in, listed: its folders are checked against those
        // it is in, from where it started.
        const std::string_view folder = text.substr(0, text.size() - kEveryEntry.size());
        listing.level = walk_.Depth() - 1;
        WalkStack<WalkedFolder>::Level& level = walk_.Top();
        if (level.startsWalk && level.kept.typedPath.empty()) {
            level.kept.typedPath = TypedPath(folder);
            level.kept.known = level.kept.typedPath.back().known;
            level.kept.index = level.kept.typedPath.back().index;
        }
        // Listed again (the lister's "*.*" after the walker's): identities are taken afresh.
        level.kept.subfolders.clear();
        level.kept.nextSubfolder = 0;
    } else {
        const size_t slash = text.rfind('\\');
        if (slash == std::string_view::npos || text.substr(slash + 1) != kEveryEntry) return search;
        typed_ = TypedPath(text.substr(0, slash + 1));
    }
    listings_.push_back(listing);
    Check(listing, findData);
    return search;
}

BOOL Win32FileSearch::FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) {
    if (!entries_.FindNextFileA(search, findData)) return 0;
    PassOverLink(findData);
    if (findData->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (const Listing* listing = Open(search)) Check(*listing, findData);
    }
    return 1;
}

BOOL Win32FileSearch::FindClose(SearchHandle search) {
    if (Listing* listing = Open(search)) {
        listings_.erase(listings_.begin() + (listing - listings_.data()));
    }
    return entries_.FindClose(search);
}

DWORD Win32FileSearch::GetLastError() { return entries_.GetLastError(); }

void Win32FileSearch::EnterFolder(std::string_view name) {
    WalkStack<WalkedFolder>::Level& level = walk_.Push(name);
    if (level.startsWalk) return;
    // Known by what its parent's listing took for it; the walk enters them in that order.
    WalkedFolder& parent = walk_[walk_.Depth() - 2].kept;
    for (size_t tried = 0, i = parent.nextSubfolder; tried < parent.subfolders.size(); ++tried) {
        if (parent.subfolders[i].first == name) {
            level.kept.known = true;
            level.kept.index = parent.subfolders[i].second;
            parent.nextSubfolder = i + 1;
            return;
        }
        if (++i == parent.subfolders.size()) i = 0;
    }
    level.kept.known = identity_.Index(
        std::string(Unslashed(walk_.Path(walk_.Depth() - 1))), &level.kept.index);
}

void Win32FileSearch::LeaveFolder() noexcept {
    if (!walk_.Empty()) walk_.Pop();
}

std::vector<Win32FileSearch::KnownFolder> Win32FileSearch::TypedPath(std::string_view folder) {
    std::vector<KnownFolder> path;
    const bool onDrive = folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\';
    for (size_t end = onDrive ? 2 : folder.size() - 1; end < folder.size();
         end = folder.find('\\', end + 1)) {
        std::string above(folder.substr(0, end + 1));
        const size_t start = path.empty() ? 0 : path.back().path.size();
        const std::string_view part = std::string_view(above).substr(start, end - start);
        // Resolved by the text, as Windows resolves them: the folder stays, or its parent is
        // the folder again, under the longer name.
        if (!path.empty() && (part == "." || part == "..")) {
            if (part == ".." && path.size() > 1) path.pop_back();
            path.back().path = std::move(above);
            continue;
        }
        KnownFolder known{std::move(above)};
        known.known = identity_.Index(std::string(Unslashed(known.path)), &known.index);
        path.push_back(std::move(known));
    }
    return path;
}

void Win32FileSearch::Check(const Listing& listing, WIN32_FIND_DATA* entry) {
    if (!(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    const std::string_view name = NameOf(*entry);
    // ".", ".." and the folders the walk passes over by their names.
    if (name.empty() || name[0] == '.') return;
    const bool typed = listing.level == kTyped;
    thread_local std::string path, above;
    path.assign(typed ? std::string_view(typed_.back().path) : walk_.Path(listing.level))
        .append(name);
    std::uint64_t index;
    if (!identity_.Index(path, &index)) return;
    const auto leadsBack = [&](bool known, std::uint64_t ancestor, std::string_view where) {
        return known && ancestor == index && identity_.Same(above.assign(Unslashed(where)), path);
    };
    const size_t start = typed ? 0 : walk_.StartOf(listing.level);
    const std::vector<KnownFolder>& typedPath = typed ? typed_ : walk_[start].kept.typedPath;
    for (const KnownFolder& folder : typedPath) {
        if (leadsBack(folder.known, folder.index, folder.path)) {
            entry->dwFileAttributes &= ~FILE_ATTRIBUTE_DIRECTORY;
            return;
        }
    }
    if (typed) return;
    for (size_t i = start + 1; i <= listing.level; ++i) {
        const WalkedFolder& folder = walk_[i].kept;
        if (leadsBack(folder.known, folder.index, walk_.Path(i))) {
            entry->dwFileAttributes &= ~FILE_ATTRIBUTE_DIRECTORY;
            return;
        }
    }
    walk_[listing.level].kept.subfolders.emplace_back(name, index);
}

Win32FileSearch::Listing* Win32FileSearch::Open(SearchHandle search) {
    for (Listing& listing : listings_) {
        if (listing.handle == search) return &listing;
    }
    return nullptr;
}

}  // namespace halvory::win32
