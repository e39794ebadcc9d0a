// What a result line names, for the commands that act on results (open, open the containing
// folder): toolkit-free, so that every platform's list acts on a line the same way.
//
// A line is a drive path as the list shows it: "C:\a\b.txt". The walk lists a folder's own
// entries "." and ".." as "C:\a\." and "C:\a\.."; these name the folder itself and its parent.
#pragma once

#include <string>
#include <string_view>

namespace halvory::results {

// The path of the file or folder the line names, with "\." and "\.." at its end resolved: a
// folder without a trailing backslash, except a drive root ("C:\").
std::string OpenTarget(std::string_view line);

// The folder that holds what the line names (ending in a backslash), and the name of that
// entry in it; the name is empty when the line names a drive root.
struct FolderAndItem {
    std::string folder;
    std::string item;
};
FolderAndItem ContainingFolder(std::string_view line);

}  // namespace halvory::results
