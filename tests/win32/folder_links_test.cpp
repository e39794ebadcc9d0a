// Links and the Windows walk: a symbolic link or junction to a folder is an entry that is never
// entered, as on Linux, while other reparse points are folders; and where a link reads as a
// plain folder, a folder met again below itself is an entry too, so no run walks in a circle.
// Here over folders in memory, whose loops and reparse tags no real test folder can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/win32_file_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/win32/folder_graph_search.h"
#include "window/form1.h"

namespace halvory::testing {
namespace {

using win32::FILE_ATTRIBUTE_REPARSE_POINT;

std::string Report(int folders, int files) {
    return "Total folders: \t" + std::to_string(folders) + "\r\nTotal files: \t" +
           std::to_string(files);
}

// The window over the graph, through the Windows search's own rules.
class Window {
public:
    explicit Window(FolderGraphSearch& graph)
        : graph_(graph), files_(graph, graph), form_(files_, toolkit_) {
        form_.Form_Load();
        form_.Form_Resize();
    }
    std::string FolderInfo(const std::string& answer) {
        toolkit_.QueueAnswer(answer);
        form_.mnuFolderInfo_Click();
        return toolkit_.messages.back().text;
    }
    std::vector<std::string> FindFiles(const std::string& answer) {
        toolkit_.QueueAnswer(answer);
        form_.mnuFindFiles_Click();
        std::vector<std::string> lines = toolkit_.listLines;
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    FolderGraphSearch& graph_;
    win32::Win32FileSearch files_;
    FakeToolkit toolkit_;
    Form1 form_;
};

struct FolderKind {
    const char* label;
    DWORD attributes;
    DWORD tag;
    bool entered;
};

std::ostream& operator<<(std::ostream& out, const FolderKind& kind) { return out << kind.label; }

class FolderEntryKinds : public ::testing::TestWithParam<FolderKind> {};

// C:\real\ holds inner.ini; C:\entry is an entry of the kind that leads to it.
TEST_P(FolderEntryKinds, AreEnteredOnlyWhenTheyAreNoLink) {
    const FolderKind& kind = GetParam();
    FolderGraphSearch graph;
    const int real = graph.AddFolder();
    graph.AddFile(real, "inner.ini");
    graph.AddFolderEntry(0, "real", real);
    graph.AddFolderEntry(0, "entry", real, kind.attributes, kind.tag);
    Window window(graph);

    EXPECT_EQ(window.FolderInfo("C:\\"), kind.entered ? Report(2, 2) : Report(1, 2))
        << "a link counts as an entry that is not a folder";
    const std::vector<std::string> throughEntry =
        kind.entered ? std::vector<std::string>{"C:\\entry\\inner.ini", "C:\\real\\inner.ini"}
                     : std::vector<std::string>{"C:\\real\\inner.ini"};
    EXPECT_EQ(window.FindFiles("*.ini"), throughEntry);
    EXPECT_EQ(window.FindFiles("*entry"), std::vector<std::string>{"C:\\entry"})
        << "listed whatever its kind";
    // A typed path goes through a link, as cd does.
    EXPECT_EQ(window.FolderInfo("C:\\entry\\"), Report(0, 1));
}

constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
constexpr DWORD kReparseFolder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;

INSTANTIATE_TEST_SUITE_P(
    WindowsWalk, FolderEntryKinds,
    ::testing::Values(
        FolderKind{"PlainFolder", kFolder, 0, true},
        FolderKind{"SymbolicLink", kReparseFolder, win32::IO_REPARSE_TAG_SYMLINK, false},
        FolderKind{"Junction", kReparseFolder, win32::IO_REPARSE_TAG_MOUNT_POINT, false},
        // Wine's Linux link to a folder: the attribute without a tag.
        FolderKind{"ReparsePointWithoutTag", kReparseFolder, 0, false},
        FolderKind{"CloudFilesPlaceholder", kReparseFolder, 0x9000001A, true},  // CLOUD
        FolderKind{"CloudFilesPlaceholderOfAProvider", kReparseFolder, 0x9000301A, true},
        FolderKind{"DeduplicatedFolder", kReparseFolder, 0x80000013, true},  // DEDUP
        // The tag alone, without the attribute, means nothing.
        FolderKind{"TagWithoutAttribute", kFolder, win32::IO_REPARSE_TAG_SYMLINK, true}),
    [](const ::testing::TestParamInfo<FolderKind>& info) { return info.param.label; });

// Where "." and ".." read as reparse points without a tag (a folder on a mount, as Wine shows
// it), they are still the folder and its parent: no entry of their own to count.
TEST(DotEntries, AreNeverTakenForLinks) {
    FolderGraphSearch graph;
    const int a = graph.AddFolder();
    graph.AddFolderEntry(0, "a", a);
    graph.AddFile(a, "inner.ini");
    graph.dotAttributes = kReparseFolder;
    Window window(graph);
    EXPECT_EQ(window.FolderInfo("C:\\"), Report(1, 1));
    EXPECT_EQ(window.FolderInfo("C:\\a\\"), Report(0, 1));
}

// Plain folders that lead back up, as a Linux link reads where Wine marks it not, or a bind
// mount, or a Samba share that follows links: C:\a\ holds x.ini and b\; C:\a\b\ holds y.ini,
// "loop" (back to a) and "up" (back to the root).
class PlainFolderLoops : public ::testing::Test {
protected:
    PlainFolderLoops() {
        const int a = graph_.AddFolder(), b = graph_.AddFolder();
        graph_.AddFolderEntry(0, "a", a);
        graph_.AddFile(a, "x.ini");
        graph_.AddFolderEntry(a, "b", b);
        graph_.AddFile(b, "y.ini");
        graph_.AddFolderEntry(b, "loop", a);
        graph_.AddFolderEntry(b, "up", 0);
    }

    FolderGraphSearch graph_;
};

TEST_F(PlainFolderLoops, EndWithEveryEntryOnceAndTheLoopsAsEntries) {
    Window window(graph_);
    EXPECT_EQ(window.FolderInfo("C:\\"), Report(2, 4));
    EXPECT_EQ(window.FindFiles("*.ini"),
              (std::vector<std::string>{"C:\\a\\b\\y.ini", "C:\\a\\x.ini"}));
    EXPECT_EQ(window.FindFiles("C:\\a\\*.ini"),
              (std::vector<std::string>{"C:\\a\\b\\y.ini", "C:\\a\\x.ini"}));
    EXPECT_EQ(window.FindFiles("*.*").size(), 2u + 4u + 2 * 2)
        << "every entry once, with . and .. of a and b";
}

TEST_F(PlainFolderLoops, ATypedStartThroughALoopGivesTheSameAfterAnyRun) {
    // Its folders are checked against every folder on its path, whatever ran before.
    Window fresh(graph_);
    const std::string first = fresh.FolderInfo("C:\\a\\b\\loop\\");
    EXPECT_EQ(first, Report(0, 2)) << "x.ini, and b, which holds the start";
    for (const char* before : {"C:\\", "C:\\a\\b\\", "C:\\a\\", "C:\\a\\b\\up\\a\\"}) {
        Window window(graph_);
        window.FolderInfo(before);
        EXPECT_EQ(window.FolderInfo("C:\\a\\b\\loop\\"), first) << "after " << before;
        EXPECT_EQ(window.FindFiles("C:\\a\\b\\loop\\*.ini"),
                  std::vector<std::string>{"C:\\a\\b\\loop\\x.ini"})
            << "after " << before;
    }
}

TEST_F(PlainFolderLoops, ATypedPathWithDotsEndsAtTheLoopAfterAnyRun) {
    for (const char* before : {"", "C:\\", "C:\\a\\b\\", "C:\\a\\"}) {
        Window window(graph_);
        if (*before) window.FolderInfo(before);
        for (const char* typed : {"C:\\a\\b\\..\\", "C:\\a\\.\\b\\..\\", "C:\\a\\b\\..\\..\\a\\"}) {
            EXPECT_EQ(window.FolderInfo(typed), Report(1, 4))
                << typed << " after " << before << ": C:\\a\\ itself";
        }
    }
}

TEST_F(PlainFolderLoops, APatternsFolderPartWithDotsLeavesTheWalkAsItIs) {
    Window window(graph_);
    EXPECT_EQ(window.FindFiles("..\\*.ini"), std::vector<std::string>{"C:\\a\\x.ini"})
        << "from b; the root's and a's parents hold none";
    EXPECT_EQ(window.FindFiles("..\\*.*").size(), 1u + 1u + 4u)
        << "the root's one entry, from itself and from a, and a's four, from b";
    EXPECT_EQ(window.FolderInfo("C:\\"), Report(2, 4));
}

TEST_F(PlainFolderLoops, AFolderIsOpenedOnceToBeKnownWhereItIsListed) {
    Window window(graph_);
    window.FolderInfo("C:\\");
    // The root and a, its first entry, for the probe of the typed folder, and again for the
    // walk's listing; then b, loop and up as their folders' listings hand them out.
    EXPECT_EQ(graph_.indexed, 7);
    EXPECT_EQ(graph_.compared, 2) << "volumes are asked only where the indices agree: loop, up";
}

// Indices are unique on one volume only (every NTFS volume's root is 5), and a folder entry
// may lead to another volume: a DFS link, or a typed path through a mounted volume.
TEST(FolderLoops, AFolderOfAnotherVolumeWithTheIndexOfOneAboveIsEntered) {
    FolderGraphSearch graph;
    const int share = graph.AddFolder(2, 1), sub = graph.AddFolder(2, 2);
    graph.AddFolderEntry(0, "share", share, kReparseFolder, 0x8000000A);  // DFS
    graph.AddFolderEntry(share, "sub", sub);
    graph.AddFile(sub, "s.ini");
    Window window(graph);
    EXPECT_EQ(window.FindFiles("*.ini"), std::vector<std::string>{"C:\\share\\sub\\s.ini"});
    EXPECT_EQ(window.FolderInfo("C:\\share\\"), Report(1, 1));
}

TEST(FolderLoops, ALoopFarBelowItsTargetEndsAtItsFirstReturn) {
    // C:\d0\d1\...\d29\back leads to d0.
    FolderGraphSearch graph;
    int folder = 0, first = -1;
    for (int depth = 0; depth < 30; ++depth) {
        const int next = graph.AddFolder();
        graph.AddFolderEntry(folder, std::string(1, 'd').append(std::to_string(depth)), next);
        graph.AddFile(next, "f.ini");
        if (first < 0) first = next;
        folder = next;
    }
    graph.AddFolderEntry(folder, "back", first);
    Window window(graph);
    EXPECT_EQ(window.FolderInfo("C:\\"), Report(30, 31));
    EXPECT_EQ(window.FindFiles("*.ini").size(), 30u);
}

}  // namespace
}  // namespace halvory::testing
