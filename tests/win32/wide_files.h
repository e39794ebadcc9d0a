// Folders and files made and removed by their wide paths, for names that std::filesystem
// cannot convert (half of a surrogate pair).
#pragma once

#include <string>

namespace halvory::testing {

bool MakeWideFolder(const std::wstring& path);
bool MakeWideFile(const std::wstring& path);
bool RemoveWideFolder(const std::wstring& path);
bool RemoveWideFile(const std::wstring& path);

}  // namespace halvory::testing
