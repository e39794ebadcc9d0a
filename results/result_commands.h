// What Open, Open With and Open Containing Folder do with a result line, on every platform: find the file
// or folder it names, check that it is still there, then open it, or show it selected in its
// folder (a drive root is opened itself), falling back to opening the folder. Every failure is
// told in one of the same messages on both platforms. A toolkit gives the platform's calls.
#pragma once

#include <functional>
#include <string>
#include <string_view>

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

// The messages, for the tests of each toolkit.
std::string GoneMessage(std::string_view verb, std::string_view target);
std::string NoApplicationMessage(std::string_view target);

}  // namespace halvory::results
