/*
 * Answers a search string from a chain of resolved folders, working from the text alone where it
 * can. Entries that do not lead to the folder are popped first; the last one left then either is
 * the folder, and takes the new pattern, or is the parent a child entry is built from. When
 * neither fits, the full resolution runs and its result starts a new chain.
 */
#include "platform/posix/search_path_resolver.h"

namespace halvory::posix {

namespace {

bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('\\') == std::string_view::npos;
}

}  // namespace

const ResolvedSearch* SearchPathResolver::Resolve(const DriveTable& drives,
                                                  std::string_view fileName, DWORD& error) {
    std::vector<ResolvedFolder>& chain = chain_;
    const size_t separator = fileName.rfind('\\');
    // With "C:\a\*.txt" the prefix is "C:\a\" and the pattern "*.txt"; "C:*.txt" has no backslash
    // to end a prefix and is resolved in full.
    const bool cacheable = fileName.size() >= 2 && fileName[1] == ':' &&
                           separator != std::string_view::npos && separator >= 2;
    const std::string* root = cacheable ? drives.Root(fileName[0]) : nullptr;
    if (!root) {
        chain.clear();
        ResolveResult resolved = ResolveSearchPath(drives, fileName);
        if (!resolved.search) {
            error = resolved.error;
            return nullptr;
        }
        uncached_ = std::move(*resolved.search);
        return &uncached_;
    }
    const std::string_view prefix = fileName.substr(0, separator + 1);
    const std::string_view pattern = fileName.substr(separator + 1);

    // Drop what is not above this folder or the folder itself.
    while (!chain.empty() && !prefix.starts_with(chain.back().prefix)) {
        // Prefixes end in a backslash, so "C:\a\" is not taken for a folder above "C:\ab\".
        chain.pop_back();
    }
    if (!chain.empty() && chain.back().prefix.size() == prefix.size()) {
        chain.back().search.pattern.assign(pattern);
        return &chain.back().search;
    }
    if (!chain.empty()) {
        const ResolvedFolder& parent = chain.back();
        // Below "C:\a\", "C:\a\b\" gives "b"; "C:\a\b\c\" gives "b\c", which PlainName refuses.
        const std::string_view name =
            prefix.substr(parent.prefix.size(), prefix.size() - parent.prefix.size() - 1);
        const std::string& parentFolder = parent.search.folder;
        const size_t size = parentFolder.size() + (parentFolder.back() != '/') + name.size();
        if (PlainName(name)) {
            ResolvedFolder child;
            child.search.folder.reserve(size);
            child.search.folder.assign(parentFolder);
            if (parentFolder.back() != '/') child.search.folder += '/';
            const size_t nameStart = child.search.folder.size();
            child.search.folder.append(name);
            // Only the new name is swapped: the slashes in the parent's folder are separators
            // already and must stay.
            std::string swapped = child.search.folder.substr(nameStart);
            SwapSeparators(swapped);
            child.search.folder.replace(nameStart, std::string::npos, swapped);
            child.search.atDriveRoot = false;
            child.search.pattern.assign(pattern);
            child.prefix.assign(prefix);
            chain.push_back(std::move(child));
            return &chain.back().search;
        }
    }
    ResolveResult resolved = ResolveSearchPath(drives, fileName);
    if (!resolved.search) {
        error = resolved.error;
        return nullptr;
    }
    // Cleared only after success, so a failed resolution leaves the remaining folders in place.
    chain.clear();
    chain.push_back({std::string(prefix), std::move(*resolved.search)});
    return &chain.back().search;
}

}  // namespace halvory::posix
