// A walker on a real temporary tree mounted as drive C: (or on a tree held in memory, for walks
// too large to make on a disk), through the fault-injecting search and the fake toolkit. Every test ends by checking that at most one search was ever open and
// that none is left open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/search_core.h"
#include "tests/support/drive_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/faulty_file_search.h"
#include "tests/support/synthetic_search.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {

class WalkFixture : public ::testing::Test {
protected:
    enum class Drive { OnDisk, InMemory };
    explicit WalkFixture(Drive drive = Drive::OnDisk);
    void TearDown() override;

    SearchState& State() { return core_.State(); }
    // A Folder Info walk of path.
    void Count(const std::string& path);
    // A Find Files walk of path for pattern.
    void Find(const std::string& path, const std::string& pattern);
    // The folders visited, from the strip's "Searching " lines, in order.
    std::vector<std::string> Visits() const;
    // The drive path of the folder at relative (with "/" between folders; "" for the root).
    std::string DrivePath(const std::string& relative) const;
    // The folders a pre-order walk from the root must visit, in the file system's own order,
    // leaving out those whose names begin with a full stop.
    std::vector<std::string> ExpectedVisits() const;

    TempTree tree_;
    SyntheticSearch memory_;
    std::unique_ptr<FileSearch> real_;
    FaultyFileSearch files_;
    FakeToolkit toolkit_;
    SearchCore core_;
};

}  // namespace halvory::testing
