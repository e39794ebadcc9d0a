/*
 * Carries out the commands on a result line in one pattern: derive the target, let Reachable check
 * it and tell of a problem, then call the platform through ResultShell. Outcomes of opening come
 * together in TellOpened, whether they arrive at once or through a callback. A callback may run
 * after its command has returned, so the shell must outlive it.
 */
#include "results/result_commands.h"

#include <memory>

#include "results/result_target.h"

namespace halvory::results {

namespace {

std::string Quoted(std::string_view path) {
    return "\xE2\x80\x9C" + std::string(path) + "\xE2\x80\x9D";
}

// Whether the target can be acted on; tells why not.
bool Reachable(const std::string& target, std::string_view verb, ResultShell& shell) {
    switch (shell.Locate(target)) {
    case ResultShell::Presence::Present: return true;
    case ResultShell::Presence::Gone: shell.Tell(GoneMessage(verb, target)); return false;
    case ResultShell::Presence::Unreachable:
        shell.Tell("Cannot " + std::string(verb) + " " + Quoted(target) +
                   ": Halvory cannot reach this path.");
        return false;
    }
    // Reached only by a value outside the enumerators, which counts as not reachable.
    return false;
}

void TellOpened(const std::string& path, ResultShell::Opened opened, const std::string& reason,
                ResultShell& shell) {
    switch (opened) {
    case ResultShell::Opened::Yes: return;
    case ResultShell::Opened::NoApplication: shell.Tell(NoApplicationMessage(path)); return;
    case ResultShell::Opened::Failed:
        // An empty reason ends the sentence with a full stop instead of a colon and nothing.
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
    // The target can still vanish after this check; the result of Open then decides what is told.
    if (Reachable(target, "open", shell)) OpenPath(target, shell);
}

void OpenResultWith(std::string_view line, ResultShell& shell) {
    const std::string target = OpenTarget(line);
    if (!Reachable(target, "open", shell)) return;
    // target is captured by copy, since the local is gone if the callback comes later.
    shell.OpenWith(target, [&shell, target](ResultShell::Opened opened, const std::string& reason) {
        TellOpened(target, opened, reason, shell);
    });
}

void ShowResultInFolder(std::string_view line, ResultShell& shell) {
    const std::string target = OpenTarget(line);
    if (!Reachable(target, "show", shell)) return;
    FolderAndItem place = ContainingFolder(line);
    if (place.item.empty() || place.folder.empty()) {  // a drive root: open the drive itself
        OpenPath(target, shell);
        return;
    }
    // The folder moves into the callback for the same reason. Opening it there skips Reachable, so
    // a failure is told by TellOpened, with the folder's path.
    shell.ShowInFolder(target, [&shell, folder = std::move(place.folder)](bool shown) {
        if (!shown) OpenPath(folder, shell);
    });
}

}  // namespace halvory::results
