// Halvory's icon (halvory.svg, drawn at several sizes when the program is built), for the
// window, its dialogs and the window manager's task list.
#pragma once

#include <QIcon>

namespace halvory::qt {

QIcon HalvoryIcon();

}  // namespace halvory::qt
