/*
 * Runs a walk over the tree on disk or the one in memory and turns its traces into lists a test
 * can compare. Count and Find set the mode in the core's state before starting the walk, whose
 * searches go through files_. Visits then reads the toolkit's strip history, while ExpectedVisits
 * walks tree_ directly and so suits only the tree on disk.
 */
#include "tests/support/walk_fixture.h"

#include <functional>

namespace halvory::testing {

// Members must stay declared in this order: files_ is built on real_ or memory_, and core_ on
// files_ and toolkit_.
WalkFixture::WalkFixture(Drive drive)
    : real_(drive == Drive::OnDisk ? MakeDriveSearch({{'C', tree_.Root()}}) : nullptr),
      files_(real_ ? *real_ : static_cast<FileSearch&>(memory_)),
      core_(files_, toolkit_) {
    State().ListWindow = FakeToolkit::kListWindow;
}

void WalkFixture::TearDown() {
    EXPECT_LE(files_.MostOpen(), 1) << "more than one search open at once";
    EXPECT_EQ(files_.OpenNow(), 0) << "a search was left open";
}

void WalkFixture::Count(const std::string& path) {
    State().Running = true;
    State().FindMode = false;
    State().FolderCount = 0;
    State().FileCount = 0;
    core_.WalkFolder(path);
}

void WalkFixture::Find(const std::string& path, const std::string& pattern) {
    State().Running = true;
    State().FindMode = true;
    State().FileSpec = pattern;
    core_.WalkFolder(path);
}

std::vector<std::string> WalkFixture::Visits() const {
    std::vector<std::string> visits;
    for (const std::string& line : toolkit_.stripHistory) {
        // The prefix is ten characters long: "Searching C:\a\" yields "C:\a\".
        if (line.rfind("Searching ", 0) == 0) visits.push_back(line.substr(10));
    }
    return visits;
}

std::string WalkFixture::DrivePath(const std::string& relative) const {
    std::string path = "C:\\";
    for (char c : relative) path += c == '/' ? '\\' : c;
    // "a/b" becomes "C:\a\b\", while "" stays "C:\" without a second backslash.
    if (!relative.empty()) path += '\\';
    return path;
}

std::vector<std::string> WalkFixture::ExpectedVisits() const {
    std::vector<std::string> visits;
    std::function<void(const std::filesystem::path&, const std::string&)> visit =
        [&](const std::filesystem::path& folder, const std::string& path) {
            visits.push_back(path);
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = NarrowName(entry.path());
                // is_directory follows links, so a link to a folder has to be ruled out
                // separately.
                if (entry.is_directory() && !entry.is_symlink() && name[0] != '.') {
                    visit(entry.path(), path + name + "\\");
                }
            }
        };
    visit(tree_.Root(), "C:\\");
    return visits;
}

}  // namespace halvory::testing
