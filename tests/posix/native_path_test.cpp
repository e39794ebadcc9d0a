// Shown paths and Linux paths, both ways: fixed cases through a drive table, and every line a
// real walk lists over a tree of awkward names, mapped to the file it names and back.
#include "platform/posix/native_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/search_core.h"
#include "platform/posix/posix_file_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/temp_tree.h"

namespace halvory::testing {
namespace {

using posix::DriveTable;
using posix::NativePath;
using posix::ShownPath;

struct PathCase {
    const char* shown;
    const char* native;
};

TEST(NativePath, DriveTableAndSeparatorSwap) {
    DriveTable drives = DriveTable::Default();
    drives.Assign('D', "/mnt/data/");
    const PathCase cases[] = {
        {"C:\\etc\\ssh\\sshd_config", "/etc/ssh/sshd_config"},
        {"C:\\", "/"},
        {"C:\\tmp\\a/b.txt", "/tmp/a\\b.txt"},
        {"C:\\tmp\\back/slash\\x", "/tmp/back\\slash/x"},
        {"C:\\tmp\\with space\\.hidden", "/tmp/with space/.hidden"},
        {"C:\\tmp\\bad\xff\xfe.txt", "/tmp/bad\xff\xfe.txt"},
        {"D:\\", "/mnt/data"},
        {"D:\\report.txt", "/mnt/data/report.txt"},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(NativePath(drives, c.shown), std::string(c.native)) << c.shown;
        EXPECT_EQ(ShownPath(drives, c.native), std::string(c.shown)) << c.native;
    }
    // A drive letter in either case; the dot entries name what the line shows.
    EXPECT_EQ(NativePath(drives, "c:\\tmp"), std::string("/tmp"));
    EXPECT_EQ(NativePath(drives, "C:\\tmp\\.."), std::string("/tmp/.."));
    // A path below two drives' roots is shown under the closer one.
    EXPECT_EQ(ShownPath(drives, "/mnt/data/x"), std::string("D:\\x"));
    EXPECT_EQ(ShownPath(drives, "/mnt/database"), std::string("C:\\mnt\\database"));
}

TEST(NativePath, WhatNamesNoDriveMapsToNothing) {
    DriveTable drives;
    drives.Assign('D', "/mnt/data");
    for (const char* shown : {"C:\\etc", "", "D:", "D:relative", "\\etc", "/etc", "DD:\\x"}) {
        EXPECT_EQ(NativePath(drives, shown), std::nullopt) << shown;
    }
    for (const char* native : {"/etc", "relative", "", "/mnt/database"}) {
        EXPECT_EQ(ShownPath(drives, native), std::nullopt) << native;
    }
}

// Every name the walk can list, at a drive root that is a folder and at "/".
TEST(NativePath, EveryLineTheWalkListsNamesItsFileAndMapsBack) {
    TempTree tree;
    const std::vector<std::string> names = {
        "plain.txt",   "with space",  ".hidden.txt", "..dots", "back\\slash", "trailing\\",
        "bad\xff\xfe", "caf\xc3\xa9", "-dash",       "~tilde", "per%cent",    "a\\b\\c",
    };
    for (const std::string& name : names) {
        tree.File(name);
        tree.File("sub folder/" + name);
    }
    DriveTable drives;
    drives.Assign('C', tree.Root().string());
    posix::PosixFileSearch files(drives);
    FakeToolkit toolkit;
    SearchCore core(files, toolkit);
    core.State().ListWindow = FakeToolkit::kListWindow;
    core.State().Running = true;
    core.State().FindMode = true;
    core.State().FileSpec = "*";
    core.WalkFolder("C:\\");

    std::set<std::string> natives;
    for (const std::string& line : toolkit.listLines) {
        const std::optional<std::string> native = NativePath(drives, line);
        ASSERT_TRUE(native) << line;
        struct stat status;
        EXPECT_EQ(::lstat(native->c_str(), &status), 0) << line << " -> " << *native;
        EXPECT_EQ(ShownPath(drives, *native), line);
        // The same file through the program's own drive, C: at "/".
        const std::optional<std::string> shownAtRoot = ShownPath(DriveTable::Default(), *native);
        ASSERT_TRUE(shownAtRoot);
        EXPECT_EQ(NativePath(DriveTable::Default(), *shownAtRoot), native);
        natives.insert(*native);
    }
    for (const std::string& name : names) {
        EXPECT_EQ(natives.count(tree.Root().string() + "/" + name), 1u) << name;
        EXPECT_EQ(natives.count(tree.Root().string() + "/sub folder/" + name), 1u) << name;
    }
}

}  // namespace
}  // namespace halvory::testing
