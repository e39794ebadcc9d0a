/*
 * Maps drive letters to POSIX roots and turns a drive path into a folder and a pattern, working on
 * text alone and never asking the file system. Roots go in through Assign; ResolveSearchPath then
 * looks the letter up, resolves the folder part name by name and joins what is left to the root.
 */
#include "platform/posix/drive_table.h"

#include <vector>

namespace halvory::posix {

DriveTable DriveTable::Default() {
    DriveTable table;
    table.Assign('C', "/");
    return table;
}

std::optional<std::pair<char, std::string>> DriveTable::ParseAssignment(std::string_view text) {
    // At least one character must follow the "=", so "C=" is refused, while "d=/srv" gives 'D' and
    // "/srv".
    if (text.size() < 3 || text[1] != '=' || Index(text[0]) < 0) return std::nullopt;
    return std::make_pair(static_cast<char>('A' + Index(text[0])),
                          std::string(text.substr(2)));
}

void DriveTable::Assign(char letter, std::string root) {
    const int index = Index(letter);
    if (index < 0) return;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    roots_[index] = std::move(root);
    present_[index] = true;
}

DWORD DriveTable::Mask() const {
    DWORD mask = 0;
    for (int i = 0; i < 26; ++i) {
        // Bit 0 is A, so a table holding only C: gives 4.
        if (present_[i]) mask |= DWORD{1} << i;
    }
    return mask;
}

ResolveResult ResolveSearchPath(const DriveTable& drives, std::string_view fileName) {
    if (fileName.size() < 2 || fileName[1] != ':') return {std::nullopt, ERROR_INVALID_NAME};
    const std::string* root = drives.Root(fileName[0]);
    if (!root) return {std::nullopt, ERROR_PATH_NOT_FOUND};

    const std::string_view rest = fileName.substr(2);
    const size_t lastSeparator = rest.rfind('\\');
    const std::string_view folderPart =
        lastSeparator == std::string_view::npos ? std::string_view{} : rest.substr(0, lastSeparator);

    ResolvedSearch search;
    search.pattern = std::string(lastSeparator == std::string_view::npos
                                     ? rest
                                     : rest.substr(lastSeparator + 1));

    // For "C:\a\.\b\..\*.txt" the list grows to a, b and shrinks to a; with the root "/" the
    // folder is "/a".
    std::vector<std::string_view> components;
    size_t start = 0;
    while (start <= folderPart.size()) {
        size_t end = folderPart.find('\\', start);
        if (end == std::string_view::npos) end = folderPart.size();
        const std::string_view component = folderPart.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }

    search.atDriveRoot = components.empty();
    search.folder = *root;
    for (std::string_view component : components) {
        // Only a root of "/" already ends in a slash here, since Assign strips longer ones; this
        // avoids "//a".
        if (search.folder.back() != '/') search.folder += '/';
        std::string name(component);
        // Swapped after the split, so that a backslash this puts into a name is not taken for a
        // separator.
        SwapSeparators(name);
        search.folder += name;
    }
    return {std::move(search), ERROR_SUCCESS};
}

void SwapSeparators(std::span<char> names) {
    for (char& c : names) {
        if (c == '\\') c = '/';
        else if (c == '/') c = '\\';
    }
}

}  // namespace halvory::posix
