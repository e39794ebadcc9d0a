// The result list's commands on Windows: copying lines, and the shell calls that Open, Open
// With and Open Containing Folder make (results/result_commands.h decides when, and what to
// say). Paths reach the shell through the one conversion of wide_names.h, so that a listed name
// is opened under the path that was searched.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_toolkit.h"
#include "results/result_commands.h"

namespace halvory::win32 {

class ShellActions;

class ResultActions final : public results::ResultShell {
public:
    explicit ResultActions(ShellActions& shell) : shell_(shell) {}

    // The window that owns the shell's windows, the message boxes and the clipboard's text.
    void SetOwner(WindowHandle owner) { owner_ = owner; }

    // The lines as shown, one a line, as Unicode text on the clipboard.
    void Copy(const std::vector<std::string_view>& lines) const;

    Presence Locate(const std::string& target) override;
    Opened Open(const std::string& target, std::string& reason) override;
    void ShowInFolder(const std::string& target, std::function<void(bool shown)> shown) override;
    void ShowItemsInFolder(const std::string& folder, const std::vector<std::string>& targets,
                           std::function<void(bool shown)> shown) override;
    // A Yes/No box over the window, No its default.
    void Confirm(const std::string& question, std::function<void(bool yes)> answered) override;
    void OpenWith(const std::string& target,
                  std::function<void(Opened opened, const std::string& reason)> done) override;
    void Tell(const std::string& message) override;

private:
    ShellActions& shell_;
    WindowHandle owner_ = 0;
};

}  // namespace halvory::win32
