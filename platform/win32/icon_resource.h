// The resource number of the program's icon, shared by halvory_icon.rc and the window class.
// The lowest icon number is the one Explorer shows for the executable.
#pragma once

#define HALVORY_ICON_RESOURCE 1
