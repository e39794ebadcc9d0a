// Opens the folders of a drive below its root, through a descriptor of the root kept for each
// drive, so that what is opened never depends on a path outside the drive.
//
// A folder the walk enters is opened without following any link (a folder swapped for a link
// since its parent was read is a folder that vanished): by its name in its parent while the
// caller holds the parent open, else by its path however deep it lies (a path of PATH_MAX
// bytes or more is opened in hops, each hop's descriptor closed at once). A typed
// folder (a prompt answer, a pattern's folder part) is opened as cd would: through ordinary
// links, an absolute link's target taken from the drive's root, never through a magic link of
// /proc, and the physical path it led to is kept for the walk below it.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/file_system_kinds.h"

namespace halvory::posix {

class FolderOpener {
public:
    struct Opened {
        FileDescriptor folder;
        dev_t device = 0;
        int error = 0;  // errno when the folder could not be opened
        // Typed folders: where the folder is below the drive's root, "/" between names, no
        // link in it ("" for the root).
        std::string physical;
        // The folder's inode on device, when asked (0: not asked). A folder opened without
        // crossing a mount point needs no asking: only a mount can make a walk meet a folder
        // above it again (a bind mount of a folder into itself).
        ino_t inode = 0;
    };

    // physical: below the drive's root, "/" between names, "" for the root itself.
    Opened OpenWalked(char drive, const std::string& rootPath, const std::string& physical);
    // The subfolder `name` (one name, as the system spells it natively) of the open folder
    // parent, which lies on parentDevice: opened by its name alone, refusing a link and, where
    // it can tell, not asking the device of a folder on the parent's mount.
    Opened OpenChild(int parent, dev_t parentDevice, const char* name);
    // The folder at relative ("/" between names) below the open folder dir, no link followed.
    Opened OpenBelow(int dir, const std::string& relative);
    // The folder `levels` levels above the open folder, its device and inode asked.
    Opened OpenAbove(int folder, size_t levels);
    // logical: the typed path below the drive's root, "." and ".." already taken by name.
    Opened OpenTyped(char drive, const std::string& rootPath, const std::string& logical);

    FileSystemKinds& Kinds() { return kinds_; }

private:
    struct DriveRoot {
        FileDescriptor folder;
        dev_t device = 0;
        ino_t inode = 0;
        std::string canonical;  // as the kernel names it, "" when it could not tell
        std::string rootPath;   // the table's path the descriptor was opened from
        // The last folder found on another mount than the root's: those below it are too
        // (almost always), so they are opened at once the other way. Only saves a lookup.
        std::string offMountFolder;
    };

    DriveRoot* Root(char drive, const std::string& rootPath, int& error);
    // Beneath dir, no link followed; with sameMount also no mount point crossed.
    int OpenBeneath(int dir, const std::string& relative, int flags, bool sameMount);
    // A path of PATH_MAX bytes or more, in hops shorter than that, each hop closed at once.
    int OpenInHops(int dir, const std::string& relative, int flags, std::uint64_t resolve);
    // Without openat2: one name at a time, refusing links.
    int OpenByName(int dir, const std::string& relative, int flags);
    Opened OpenRoot(DriveRoot& root);
    // A typed path taken one name at a time, links read and followed by hand: where openat2
    // is missing, with what it would give.
    Opened OpenTypedByName(DriveRoot& root, const std::string& logical);
    static std::string Join(const std::vector<std::string>& names);

    std::array<DriveRoot, 26> roots_;
    FileSystemKinds kinds_;
    bool openat2Missing_ = false;
    std::string names_;  // OpenByName's names, kept for its next call
};

}  // namespace halvory::posix
