#include "platform/posix/walk_chain.h"

#include <span>

#include "platform/posix/drive_table.h"

namespace halvory::posix {

namespace {

// Reads kept for one level: enough for the search that tests a typed folder, the walk's and
// the lister's, each read again when it came too late to reuse the one before.
constexpr size_t kReadsKept = 4;

bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('\\') == std::string_view::npos;
}

bool WalkedFolder(const FolderListing::Entry& entry) {
    return entry.isFolder && entry.name[0] != '.';
}

}  // namespace

const FolderListing::Entry* WalkChain::ReadAsFolder(Level& parent, std::string_view name) {
    if (parent.reads.empty()) return nullptr;
    // The walk enters the subfolders in the order of its read: the next one is found at once.
    // (A name of the read is plain: never "." or "..", never with a backslash.)
    const FolderListing& latest = *parent.reads.back();
    for (size_t i = parent.cursor; i < latest.entries.size(); ++i) {
        const FolderListing::Entry& entry = latest.entries[i];
        if (!WalkedFolder(entry)) continue;
        if (entry.name != name) break;
        parent.cursor = i + 1;
        return &entry;
    }
    if (!PlainName(name)) return nullptr;
    for (const auto& read : parent.reads) {
        for (const FolderListing::Entry& entry : read->entries) {
            if (entry.isFolder && entry.name == name) return &entry;
        }
    }
    return nullptr;
}

const std::string& WalkChain::PhysicalOf(Level& level) {
    size_t index = 0;
    while (levels_[index].get() != &level) ++index;
    // Level 0 and every level a typed path entered know theirs; the walked ones below the
    // nearest of those add their names, back in the POSIX spelling ("/" in a name stands for a
    // backslash).
    size_t known = index;
    while (!levels_[known]->physicalKnown && known > 0) --known;
    for (size_t i = known + 1; i <= index; ++i) {
        const Level& above = *levels_[i - 1];
        Level& here = *levels_[i];
        here.physical.assign(above.physical);
        if (!here.physical.empty()) here.physical += '/';
        const size_t start = here.physical.size();
        here.physical.append(here.prefix, above.prefix.size(),
                             here.prefix.size() - above.prefix.size() - 1);
        SwapSeparators(std::span(here.physical).subspan(start));
        here.physicalKnown = true;
    }
    return level.physical;
}

inline void WalkChain::Drop() {
    Top().reads.clear();
    Top().folder = FileDescriptor();
    --depth_;
}

void WalkChain::LetGoOfFolders() {
    for (size_t i = 0; i < depth_; ++i) levels_[i]->folder = FileDescriptor();
}

WalkChain::Place WalkChain::Locate(std::string_view prefix) {
    if (prefix.empty() || prefix.back() != '\\') {
        while (depth_ > 0) Drop();
        return {Step::Typed};
    }
    bool dropped = false;
    while (depth_ > 0 && !prefix.starts_with(Top().prefix)) {
        Drop();
        dropped = true;
    }
    if (depth_ == 0) return {Step::Typed};
    Level& top = Top();
    if (top.prefix.size() == prefix.size()) {
        // A folder above the one read last is never searched again by the walk: a new start.
        if (dropped) {
            Drop();
            return {Step::Typed};
        }
        return {Step::Same, &top};
    }
    const std::string_view name =
        prefix.substr(top.prefix.size(), prefix.size() - top.prefix.size() - 1);
    if (const FolderListing::Entry* entry = ReadAsFolder(top, name)) {
        return {Step::Subfolder, &top, entry};
    }
    return {Step::Typed};
}

WalkChain::Level& WalkChain::Next(std::string_view prefix) {
    if (depth_ == levels_.size()) levels_.push_back(std::make_unique<Level>());
    Level& level = *levels_[depth_];
    level.prefix.assign(prefix);
    level.reads.clear();
    level.cursor = 0;
    level.atDriveRoot = false;
    level.typed = false;
    level.physicalKnown = false;
    level.device = 0;
    level.inode = 0;
    level.folder = FileDescriptor();
    return level;
}

void WalkChain::Enter(ListingRef read, FileDescriptor folder) {
    Level& level = *levels_[depth_];
    if (depth_ < kLevelsHeldOpen) level.folder = std::move(folder);
    level.reads.push_back(std::move(read));
    ++depth_;
}

bool WalkChain::Holds(dev_t device, ino_t inode) const {
    for (size_t i = 0; i < depth_; ++i) {
        const Level& level = *levels_[i];
        if (level.inode == inode && level.device == device) return true;
    }
    return false;
}

WalkChain::Place WalkChain::Retype() {
    Drop();
    return {Step::Typed};
}

void WalkChain::Reread(Level& level, ListingRef read) {
    if (level.reads.size() >= kReadsKept) level.reads.erase(level.reads.begin());
    level.reads.push_back(std::move(read));
    level.cursor = 0;
}

}  // namespace halvory::posix
