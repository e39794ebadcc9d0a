#include "core/folder_path.h"

namespace halvory {

namespace {

// How much of the folder ".." never takes back (its root): "C:\" for a drive path,
// else everything up to the first backslash.
size_t DotDotFloorLength(std::string_view folder) {
    if (folder.size() >= 3 && folder[1] == ':' && folder[2] == '\\') return 3;
    const size_t first = folder.find('\\');
    return first == std::string_view::npos ? folder.size() : first + 1;
}

}  // namespace

void AppendFolderPart(std::string& folder, std::string_view relative) {
    if (folder.empty() || folder.back() != '\\') folder.push_back('\\');
    const size_t root = DotDotFloorLength(folder);
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('\\', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view name = relative.substr(start, end - start);
        if (name == "..") {
            if (folder.size() > root) {
                // Back to just after the backslash before the last name.
                folder.resize(folder.rfind('\\', folder.size() - 2) + 1);
                if (folder.size() < root) folder.resize(root);
            }
        } else if (!name.empty() && name != ".") {
            folder.append(name).push_back('\\');
        }
        start = end + 1;
    }
}

}  // namespace halvory
