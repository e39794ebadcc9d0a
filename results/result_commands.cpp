/*
 * Carries out the open and show commands for result lines through a ResultShell. A line is
 * resolved to a target path, the target is located, and only a present one is opened or shown;
 * problems go to the user through Tell. Several lines are first sorted into their folders, so that
 * each folder is shown once. Callbacks may run after the command has returned, so they own the
 * strings they need but hold the shell by reference: it must outlive them.
 */
#include "results/result_commands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "results/result_target.h"

namespace halvory::results {

namespace {

std::string Quoted(std::string_view path) {
    return "\xE2\x80\x9C" + std::string(path) + "\xE2\x80\x9D";
}

// Whether the target can be acted on; tells why not.
bool Reachable(const std::string& target, std::string_view verb, ResultShell& shell) {
    // Callers need no message of their own: when this returns false, the user has been told.
    switch (shell.Locate(target)) {
    case ResultShell::Presence::Present: return true;
    case ResultShell::Presence::Gone: shell.Tell(GoneMessage(verb, target)); return false;
    case ResultShell::Presence::Unreachable:
        shell.Tell("Cannot " + std::string(verb) + " " + Quoted(target) +
                   ": Halvory cannot reach this path.");
        return false;
    }
    return false;
}

void TellOpened(const std::string& path, ResultShell::Opened opened, const std::string& reason,
                ResultShell& shell) {
    switch (opened) {
    // Also the result of a dismissed chooser, so nothing is told.
    case ResultShell::Opened::Yes: return;
    case ResultShell::Opened::NoApplication: shell.Tell(NoApplicationMessage(path)); return;
    case ResultShell::Opened::Failed:
        // The full stop is added only where no reason follows; a reason is shown as it came.
        shell.Tell("Cannot open " + Quoted(path) + (reason.empty() ? "." : ": " + reason));
        return;
    }
}

void OpenPath(const std::string& path, ResultShell& shell) {
    std::string reason;
    const ResultShell::Opened opened = shell.Open(path, reason);
    TellOpened(path, opened, reason, shell);
}

}  // namespace

std::string GoneMessage(std::string_view verb, std::string_view target) {
    return "Cannot " + std::string(verb) + " " + Quoted(target) + ": it no longer exists.";
}

std::string NoApplicationMessage(std::string_view target) {
    return "Cannot open " + Quoted(target) + ": no application is set to open it.";
}

void OpenResult(std::string_view line, ResultShell& shell) {
    const std::string target = OpenTarget(line);
    if (Reachable(target, "open", shell)) OpenPath(target, shell);
}

void OpenResultWith(std::string_view line, ResultShell& shell) {
    const std::string target = OpenTarget(line);
    if (!Reachable(target, "open", shell)) return;
    shell.OpenWith(target, [&shell, target](ResultShell::Opened opened, const std::string& reason) {
        TellOpened(target, opened, reason, shell);
    });
}

void ShowResultInFolder(std::string_view line, ResultShell& shell) {
    const std::string target = OpenTarget(line);
    if (!Reachable(target, "show", shell)) return;
    // "C:\a\b.txt" gives the folder "C:\a\" and the item "b.txt".
    FolderAndItem place = ContainingFolder(line);
    if (place.item.empty() || place.folder.empty()) {  // a drive root: open the drive itself
        OpenPath(target, shell);
        return;
    }
    shell.ShowInFolder(target, [&shell, folder = std::move(place.folder)](bool shown) {
        // Opens the folder, not the entry, when the entry could not be shown in it.
        if (!shown) OpenPath(folder, shell);
    });
}

}  // namespace halvory::results

namespace halvory::results {

std::string ManyFoldersQuestion(std::size_t folders) {
    return "The selected entries are in " + std::to_string(folders) +
           " folders. Show all of them, each in a window of its own?";
}

namespace {

// The entries of one folder to be shown, in the order of the selection.
struct FolderShown {
    std::string folder;
    // Empty when only the drive root itself was selected. If an entry in that root is selected
    // too, both share one FolderShown and the root is shown with that entry.
    std::vector<std::string> targets;
};

void ShowFolders(const std::vector<FolderShown>& folders, ResultShell& shell) {
    for (const FolderShown& shown : folders) {
        if (shown.targets.empty()) {  // a drive root: open the drive itself
            OpenPath(shown.folder, shell);
            continue;
        }
        shell.ShowItemsInFolder(shown.folder, shown.targets,
                                [&shell, folder = shown.folder](bool done) {
                                    if (!done) OpenPath(folder, shell);
                                });
    }
}

}  // namespace

void ShowResultsInFolders(const std::vector<std::string_view>& lines, ResultShell& shell) {
    if (lines.size() == 1) {
        ShowResultInFolder(lines.front(), shell);
        return;
    }
    std::vector<FolderShown> folders;
    // Each folder's place in folders, and the entries taken already: a selection of every row
    // (Ctrl+A over a million) is sorted into its folders in one pass.
    std::unordered_map<std::string, std::size_t> folderAt;
    std::unordered_set<std::string> taken;
    std::vector<std::string> gone;
    for (std::string_view line : lines) {
        std::string target = OpenTarget(line);
        // Different lines can name the same target, as "C:\a" and "C:\a\." do; the first one
        // counts, so the target is located and shown once.
        if (!taken.insert(target).second) continue;
        const ResultShell::Presence presence = shell.Locate(target);
        if (presence != ResultShell::Presence::Present) {
            gone.push_back(std::move(target));
            continue;
        }
        FolderAndItem place = ContainingFolder(line);
        // Worked out before place.folder is moved from on the next line.
        const bool root = place.item.empty() || place.folder.empty();
        std::string folder = root ? target : std::move(place.folder);
        // The size before the push is the new folder's index: the third folder gets 2. A folder
        // already known keeps its place, which at->second gives.
        const auto [at, added] = folderAt.try_emplace(folder, folders.size());
        if (added) folders.push_back({std::move(folder), {}});
        if (!root) folders[at->second].targets.push_back(std::move(target));
    }
    // Told once for the whole selection, before any folder is shown: with three missing, the first
    // is named "and 2 more".
    if (gone.size() == 1) {
        shell.Tell(GoneMessage("show", gone.front()));
    } else if (!gone.empty()) {
        shell.Tell("Cannot show " + Quoted(gone.front()) + " and " + std::to_string(gone.size() - 1) +
                   " more: they no longer exist or cannot be reached.");
    }
    // 16 folders are shown at once, 17 bring the question. With every entry gone, folders is empty
    // and nothing is shown.
    if (folders.size() <= kFoldersShownUnasked) {
        ShowFolders(folders, shell);
        return;
    }
    // Built before the call, since the move into the callback could empty folders before another
    // argument reads its size.
    const std::string question = ManyFoldersQuestion(folders.size());
    shell.Confirm(question, [&shell, folders = std::move(folders)](bool yes) {
        if (yes) ShowFolders(folders, shell);
    });
}

void ShowSelectionInFolders(const std::vector<std::string_view>& selected,
                            std::optional<std::string_view> current, ResultShell& shell) {
    // With rows selected the current row plays no part, even when it is not among them.
    if (!selected.empty()) {
        ShowResultsInFolders(selected, shell);
    } else if (current) {
        ShowResultInFolder(*current, shell);
    }
}

}  // namespace halvory::results
