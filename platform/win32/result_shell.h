// The result list's Open and Open Containing Folder on Windows: the platform's calls behind
// results::OpenResult and results::ShowResultInFolder, which decide what to do and what to
// say. Paths reach the shell through the one conversion of wide_names.h, so that a listed name
// is opened under the path that was searched.
#pragma once

#include <functional>
#include <string>

#include "platform/window_toolkit.h"
#include "results/result_commands.h"

namespace halvory::win32 {

class ShellActions;

class Win32ResultShell final : public results::ResultShell {
public:
    explicit Win32ResultShell(ShellActions& shell) : shell_(shell) {}

    // The window that owns the shell's windows and the message boxes.
    void SetOwner(WindowHandle owner) { owner_ = owner; }

    Presence Locate(const std::string& target) override;
    Opened Open(const std::string& target, std::string& reason) override;
    void ShowInFolder(const std::string& target, std::function<void(bool shown)> shown) override;
    void Tell(const std::string& message) override;

private:
    ShellActions& shell_;
    WindowHandle owner_ = 0;
};

}  // namespace halvory::win32
