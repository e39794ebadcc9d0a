// The commands' menu of the result list (a right-click, the Menu key, Shift+F10): its items, in
// order, with their captions and whether each can be chosen. Each toolkit builds its own menu
// from this and carries out the command chosen.
#pragma once

#include <string_view>
#include <vector>

namespace halvory::results {

enum class ResultCommand { Open, OpenContainingFolder, Copy, CopyNativePaths, OpenWith };

struct ResultMenuItem {
    ResultCommand command;
    // An ampersand marks the next letter as the item's mnemonic.
    std::string_view caption;
    // The key that does the same in the list, shown beside the caption; empty for none.
    std::string_view shortcut;
    bool enabled = true;
    // A separator stands before the item.
    bool separated = false;
    // The item a double-click or Enter would carry out, shown in bold.
    bool isDefault = false;
};

struct ResultMenuContext {
    // The menu always acts on a row, the current one; the copies act on the selection.
    bool hasSelection = false;
    // The platform can copy a result's own path beside its shown one (Linux).
    bool offersNativePaths = false;
    // The platform lets the user choose the application a result opens with.
    bool offersOpenWith = false;
};

std::vector<ResultMenuItem> ResultMenu(const ResultMenuContext& context);

}  // namespace halvory::results
