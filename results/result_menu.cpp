#include "results/result_menu.h"

namespace halvory::results {

std::vector<ResultMenuItem> ResultMenu(const ResultMenuContext& context) {
    // Open, Open With and Open Containing Folder act on the row the menu was opened on; the copies on the
    // selection, which a keyboard user may have emptied (Ctrl+Space).
    std::vector<ResultMenuItem> items{{ResultCommand::Open, "&Open", "", true, false, true}};
    if (context.offersOpenWith) {
        items.push_back({ResultCommand::OpenWith, "Open &With\xE2\x80\xA6", "", true, false, false});
    }
    items.push_back(
        {ResultCommand::OpenContainingFolder, "Open Containing &Folder", "", true, false, false});
    items.push_back({ResultCommand::Copy, "&Copy", "Ctrl+C", context.hasSelection, true, false});
    if (context.offersNativePaths) {
        items.push_back({ResultCommand::CopyNativePaths, "Copy &Linux Path", "Ctrl+Shift+C",
                         context.hasSelection, false, false});
    }
    return items;
}

}  // namespace halvory::results
