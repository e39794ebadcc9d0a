// The command line that a file type's open command (the registry's shell\open\command, as
// AssocQueryString gives it) makes for one path, built here rather than by the shell, which
// would first expand any %VAR% in the path itself and so start the application on another
// file than the one listed.
#pragma once

#include <optional>
#include <string>

namespace halvory::win32 {

// %1, %L and %V stand for the path, quoted where the command leaves it bare and it holds a
// space; %* and %2 to %9 for no further argument; %% for a percent sign. nullopt for any
// other placeholder (an item id list, a printer), which only the shell itself can fill in.
std::optional<std::wstring> OpenCommandLine(const std::wstring& command, const std::wstring& path);

}  // namespace halvory::win32
