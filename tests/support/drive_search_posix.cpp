/*
 * Enters each test folder in a drive table under its letter, then moves the table into the POSIX
 * search that is returned.
 */
#include "platform/posix/posix_file_search.h"
#include "tests/support/drive_search.h"

namespace halvory::testing {

std::unique_ptr<FileSearch> MakeDriveSearch(const DriveRoots& drives) {
    posix::DriveTable table;
    for (const auto& [letter, root] : drives) table.Assign(letter, root.string());
    return std::make_unique<posix::PosixFileSearch>(std::move(table));
}

bool DotEntriesAtDriveRoot() { return false; }

}  // namespace halvory::testing
