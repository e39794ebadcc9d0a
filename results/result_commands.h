// What Open, Open With and Open Containing Folder do with a result line, on every platform: find the file
// or folder it names, check that it is still there, then open it, or show it selected in its
// folder (a drive root is opened itself), falling back to opening the folder. Every failure is
// told in one of the same messages on both platforms. A toolkit gives the platform's calls.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory::results {

class ResultShell {
public:
    virtual ~ResultShell() = default;

    enum class Presence {
        Present,
        Gone,
        // The path names nothing this platform can reach (no drive of its own).
        Unreachable,
    };
    // Target paths are drive paths as the list shows them ("C:\a\b.txt", "C:\").
    virtual Presence Locate(const std::string& target) = 0;

    enum class Opened { Yes, NoApplication, Failed };
    // Opens the file or folder with its default application. `reason` may say why it failed.
    virtual Opened Open(const std::string& target, std::string& reason) = 0;

    // Shows the entry selected in the file manager. Calls shown(true) once it is shown, or
    // shown(false) where it cannot be (the folder is then opened instead); the call may come
    // later, from the toolkit's event loop, but comes once.
    virtual void ShowInFolder(const std::string& target,
                              std::function<void(bool shown)> shown) = 0;

    // Shows the entries of one folder ("C:\a\", as ContainingFolder gives it) selected in it,
    // in one window. Calls shown as ShowInFolder does. A platform that shows one entry at a
    // time shows the first.
    virtual void ShowItemsInFolder(const std::string& folder, const std::vector<std::string>& targets,
                                   std::function<void(bool shown)> shown) {
        (void)folder;
        ShowInFolder(targets.front(), std::move(shown));
    }

    // Asks the user a question that Yes or No answers; calls answered(true) on Yes, once, maybe
    // later, from the toolkit's event loop. A platform that cannot ask tells the question as a
    // problem and answers No, so that nothing the user was not asked about is done.
    virtual void Confirm(const std::string& question, std::function<void(bool yes)> answered) {
        Tell(question);
        answered(false);
    }

    // Has the user choose an application for the file or folder, then opens it with that one.
    // Calls done once the choice is carried out, dismissed (Opened::Yes: nothing to tell) or
    // cannot be made; the call may come later, from the toolkit's event loop. A platform with
    // no chooser of its own opens with the default application.
    virtual void OpenWith(const std::string& target,
                          std::function<void(Opened opened, const std::string& reason)> done) {
        std::string reason;
        const Opened opened = Open(target, reason);
        done(opened, reason);
    }

    // Tells the user of a problem, in a message box over the window.
    virtual void Tell(const std::string& message) = 0;
};

void OpenResult(std::string_view line, ResultShell& shell);
void OpenResultWith(std::string_view line, ResultShell& shell);
void ShowResultInFolder(std::string_view line, ResultShell& shell);
// Open Containing Folder for a selection: each folder that holds a selected entry is shown
// once, with its selected entries selected in it (a drive root is opened itself); past
// kFoldersShownUnasked folders the user is asked first. One line acts as ShowResultInFolder.
void ShowResultsInFolders(const std::vector<std::string_view>& lines, ResultShell& shell);
inline constexpr std::size_t kFoldersShownUnasked = 16;
// Open Containing Folder from the list: as Copy does, on the selected rows; where none is
// selected, on the current row (none: nothing).
void ShowSelectionInFolders(const std::vector<std::string_view>& selected,
                            std::optional<std::string_view> current, ResultShell& shell);

// The messages, for the tests of each toolkit.
std::string GoneMessage(std::string_view verb, std::string_view target);
std::string NoApplicationMessage(std::string_view target);
std::string ManyFoldersQuestion(std::size_t folders);

}  // namespace halvory::results
