/*
 * Checks how a result line resolves to the target to open, and to the folder that holds it plus
 * the item's name there. In every row folder and item joined give the target again, which a new
 * row should keep to.
 */
#include "results/result_target.h"

#include <gtest/gtest.h>

namespace halvory::results {
namespace {

struct TargetCase {
    const char* line;
    const char* target;
    const char* folder;
    const char* item;
};

TEST(ResultTarget, NamesTheEntryAndTheFolderThatHoldsIt) {
    const TargetCase cases[] = {
        {R"(C:\a\b.txt)", R"(C:\a\b.txt)", R"(C:\a\)", "b.txt"},
        {R"(C:\b.txt)", R"(C:\b.txt)", R"(C:\)", "b.txt"},
        {R"(C:\a\sub)", R"(C:\a\sub)", R"(C:\a\)", "sub"},
        // A folder's own entries name the folder and its parent.
        {R"(C:\a\b\.)", R"(C:\a\b)", R"(C:\a\)", "b"},
        {R"(C:\a\b\..)", R"(C:\a)", R"(C:\)", "a"},
        {R"(C:\a\..)", R"(C:\)", R"(C:\)", ""},
        {R"(C:\..)", R"(C:\)", R"(C:\)", ""},
        {R"(C:\.)", R"(C:\)", R"(C:\)", ""},
        // Names that only begin or end with full stops are names.
        {R"(C:\a\..b)", R"(C:\a\..b)", R"(C:\a\)", "..b"},
        {R"(C:\a\b.)", R"(C:\a\b.)", R"(C:\a\)", "b."},
        {R"(D:\x/y)", R"(D:\x/y)", R"(D:\)", "x/y"},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(OpenTarget(c.line), c.target);
        const FolderAndItem where = ContainingFolder(c.line);
        EXPECT_EQ(where.folder, c.folder);
        EXPECT_EQ(where.item, c.item);
    }
}

}  // namespace
}  // namespace halvory::results
