// The spelling of a path that the shell's namespace takes. The namespace (SHParseDisplayName,
// and every item id list made from it) holds paths shorter than MAX_PATH only, under Wine and
// on Windows without the long-path setting, while the walk lists entries at any depth. Such a
// path is given to the shell by its short (8.3) form, which names the same entry in fewer
// units where the volume makes short names (Wine makes them for every name).
#pragma once

#include <string>

namespace halvory::win32 {

// The path itself when it is shorter than MAX_PATH; else its short form when that is; else
// empty: the shell's namespace cannot name it.
std::wstring ShellPath(const std::wstring& path);

// The path as the file functions take it at any length: with the extended prefix (\\?\) when
// it is as long as MAX_PATH or longer.
std::wstring ExtendedPath(const std::wstring& path);

}  // namespace halvory::win32
