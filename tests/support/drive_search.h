// The platform's real file search over drives whose roots are test folders, for walks of the
// whole drive set (Find Files) that must stay inside the test's trees.
#pragma once

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/file_search.h"

namespace halvory::testing {

using DriveRoots = std::vector<std::pair<char, std::filesystem::path>>;

std::unique_ptr<FileSearch> MakeDriveSearch(const DriveRoots& drives);

// Whether the platform's search returns "." and ".." at a drive root (it never does on a real
// drive; on Windows the test drives are folders standing in for drive roots).
bool DotEntriesAtDriveRoot();

}  // namespace halvory::testing
