// The folders of the walk in progress, from the typed folder it began on down to the one read
// last, each with where it really is below its drive's root and the entries it was read with.
// It tells the walk's search of a subfolder (its parent's search text and one name that a read
// of the parent gave as a folder) from a typed path (a prompt answer, a pattern's folder part),
// which may lead through links, and a search of the folder just read (the lister's, after the
// walker's) from both.
#pragma once

#include <sys/types.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/folder_listing.h"

namespace halvory::posix {

class WalkChain {
public:
    struct Level {
        std::string prefix;    // the search string up to and including its last backslash
        // Below the drive's root, "/" between names, no link in it: known for typed levels,
        // made of the names above when asked for a walked one (PhysicalOf).
        std::string physical;
        bool physicalKnown = false;
        bool atDriveRoot = false;
        bool typed = false;  // entered by a typed path, not by the walk
        dev_t device = 0;
        ino_t inode = 0;  // 0 when not asked
        // The reads of the folder since it was entered, the latest last.
        std::vector<ListingRef> reads;
        // Where the next subfolder the walk enters is looked for first, in the latest read.
        size_t cursor = 0;
        // The folder itself, kept open while the walk is below it, so that each subfolder is
        // opened by its name alone; closed when the level leaves the chain or the walk ends.
        FileDescriptor folder;
    };

    enum class Step {
        Same,       // the folder of the level read last, searched again
        Subfolder,  // a folder the walk enters below `level`, named `name`
        Typed,      // anything else
    };
    struct Place {
        Step step;
        Level* level = nullptr;
        // Subfolder: its entry in a read of `level`, its name (as the system spells it)
        // followed by a NUL.
        const FolderListing::Entry* entry = nullptr;
    };

    // Where a search whose text up to its last backslash is prefix stands. Drops the levels
    // the search is not below.
    Place Locate(std::string_view prefix);
    // The level read last, when the search text up to its last backslash is its prefix.
    const Level* TopAt(std::string_view prefix) const {
        if (depth_ == 0) return nullptr;
        const Level& top = *levels_[depth_ - 1];
        // The length first: a subfolder's search is longer, and is told apart at once.
        if (top.prefix.size() != prefix.size() ||
            std::memcmp(top.prefix.data(), prefix.data(), prefix.size()) != 0) {
            return nullptr;
        }
        return &top;
    }
    // The level a folder entered now takes, below those kept; kept once Enter is called, and
    // its storage reused otherwise. The levels above it stay where they are.
    Level& Next(std::string_view prefix);
    // The level Next gave takes the folder's read, and the open folder unless the level lies
    // deeper than kLevelsHeldOpen.
    void Enter(ListingRef read, FileDescriptor folder);
    static constexpr size_t kLevelsHeldOpen = 64;
    // Another read of the folder of the level read last.
    void Reread(Level& level, ListingRef read);
    // Whether the folder is already on the chain (known by its inode), as a bind mount of a
    // folder into itself would make it.
    bool Holds(dev_t device, ino_t inode) const;
    // The level read last given up, to be typed anew.
    Place Retype();
    // Where the level (one of the chain, or the one Next gave) is below the drive's root, "/"
    // between names; kept in it and in the levels above it.
    const std::string& PhysicalOf(Level& level);
    // Closes every level's folder; the levels stay, for a search of the folder read last.
    void LetGoOfFolders();
    size_t Depth() const { return depth_; }

private:
    // The entry of a folder named name in a read of parent; nullptr when there is none.
    static const FolderListing::Entry* ReadAsFolder(Level& parent, std::string_view name);
    Level& Top() { return *levels_[depth_ - 1]; }
    void Drop();

    // Levels 0 to depth_ - 1 are the chain; those after it keep their storage for the next.
    // Each level apart, so that a level keeps its place when the chain grows.
    std::vector<std::unique_ptr<Level>> levels_;
    size_t depth_ = 0;
};

}  // namespace halvory::posix
