#include "results/result_target.h"

namespace halvory::results {

namespace {

// Where the path's root ends: after "C:\" for a drive path, else at 0.
size_t RootLength(std::string_view path) {
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
    if (path.size() >= 2 && path[1] == ':') return 2;
    return 0;
}

// Drops the last component of a path that has no trailing backslash; never the root.
void DropLastComponent(std::string& path) {
    const size_t root = RootLength(path);
    const size_t separator = path.rfind('\\');
    if (separator == std::string::npos || separator + 1 <= root) {
        path.resize(root);
    } else {
        path.resize(separator);
    }
}

}  // namespace

std::string OpenTarget(std::string_view line) {
    std::string path(line);
    // "\." and "\.." may only stand at the end of a line: the walk lists them as entries.
    if (path.ends_with("\\..")) {
        path.resize(path.size() - 3);
        DropLastComponent(path);
    } else if (path.ends_with("\\.")) {
        path.resize(path.size() - 2);
    }
    const size_t root = RootLength(path);
    while (path.size() > root && path.back() == '\\') path.pop_back();
    if (path.size() == 2 && root == 2) path += '\\';
    return path;
}

FolderAndItem ContainingFolder(std::string_view line) {
    std::string target = OpenTarget(line);
    const size_t root = RootLength(target);
    if (target.size() <= root) return {std::move(target), {}};
    const size_t separator = target.rfind('\\');
    if (separator == std::string::npos || separator + 1 < root) return {{}, std::move(target)};
    return {target.substr(0, separator + 1), target.substr(separator + 1)};
}

}  // namespace halvory::results
