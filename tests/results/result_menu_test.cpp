/*
 * Checks which items the result menu offers in a given context and that no two of them share a
 * mnemonic. Each item is flattened into one string with its marks, so a single vector comparison
 * covers order, captions, shortcuts, default, enabled state and separators.
 */
#include "results/result_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace halvory::results {
namespace {

// The menu as "caption[*default][-disabled][|separated before]" items.
std::vector<std::string> Shown(const std::vector<ResultMenuItem>& items) {
    std::vector<std::string> shown;
    for (const ResultMenuItem& item : items) {
        // The marks go on in a fixed order, so a separated, disabled item with a shortcut reads
        // "|&Copy\tCtrl+C-".
        std::string text = (item.separated ? "|" : "") + std::string(item.caption);
        if (!item.shortcut.empty()) text += "\t" + std::string(item.shortcut);
        if (item.isDefault) text += "*";
        if (!item.enabled) text += "-";
        shown.push_back(text);
    }
    return shown;
}

TEST(ResultMenu, ItemsFollowTheSelectionAndThePlatform) {
    const struct {
        // The braces fill hasSelection, offersNativePaths and offersOpenWith in that order; where
        // the third is left out, no Open With item is expected.
        ResultMenuContext context;
        std::vector<std::string> items;
    } cases[] = {
        {{true, false}, {"&Open*", "Open Containing &Folder", "|&Copy\tCtrl+C"}},
        // A keyboard user may have emptied the selection (Ctrl+Space): nothing to copy.
        {{false, false}, {"&Open*", "Open Containing &Folder", "|&Copy\tCtrl+C-"}},
        {{true, true},
         {"&Open*", "Open Containing &Folder", "|&Copy\tCtrl+C", "Copy &Linux Path\tCtrl+Shift+C"}},
        {{false, true},
         {"&Open*", "Open Containing &Folder", "|&Copy\tCtrl+C-", "Copy &Linux Path\tCtrl+Shift+C-"}},
        {{true, true, true},
         {"&Open*", "Open &With\xE2\x80\xA6", "Open Containing &Folder", "|&Copy\tCtrl+C",
          "Copy &Linux Path\tCtrl+Shift+C"}},
        // The row's commands stay where nothing is selected.
        {{false, false, true},
         {"&Open*", "Open &With\xE2\x80\xA6", "Open Containing &Folder", "|&Copy\tCtrl+C-"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shown(ResultMenu(c.context)), c.items)
            << c.context.hasSelection << c.context.offersNativePaths << c.context.offersOpenWith;
    }
}

TEST(ResultMenu, MnemonicsAreUnique) {
    std::string letters;
    for (const ResultMenuItem& item : ResultMenu({true, true, true})) {
        const std::size_t amp = item.caption.find('&');
        // Must stop the test here, since npos + 1 wraps to 0 and the first letter would be taken
        // for the mnemonic.
        ASSERT_NE(amp, std::string_view::npos) << item.caption;
        // Lower case makes "F" and "f" the same key. The letters collected grow to "owfcl".
        const char letter = static_cast<char>(std::tolower(item.caption[amp + 1]));
        EXPECT_EQ(letters.find(letter), std::string::npos) << item.caption;
        letters += letter;
    }
}

}  // namespace
}  // namespace halvory::results
