// Open With on Linux: the XDG desktop portal's application chooser where a portal answers on the
// session bus (it is handed the open file, so that no name is ever turned into text on the
// way), else a small chooser of our own listing GIO's applications for the file's type. Nothing
// here holds up the window: the portal is asked without waiting and the chooser is not modal
// to the program.
#pragma once

#include <functional>
#include <string>

#include "results/result_commands.h"

class QWidget;

namespace halvory::qt {

using OpenWithDone =
    std::function<void(results::ResultShell::Opened opened, const std::string& reason)>;

// Has the user choose an application for the file or folder at a Linux path, then opens it
// with that one; done is called as ResultShell::OpenWith tells, unless `owner` is gone first.
void OpenWith(QWidget* owner, const std::string& nativePath, OpenWithDone done);

}  // namespace halvory::qt
