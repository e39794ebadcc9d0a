#include "core/find_pattern.h"

#include "core/folder_path.h"

namespace halvory {

bool NamesAFolder(std::string_view pattern) { return pattern.size() >= 2 && pattern[1] == ':'; }

std::string NamedFolder(std::string_view pattern) {
    char letter = pattern.empty() ? '\0' : pattern[0];
    // Upper case, so that "c:\x\*.txt" lists the same lines as a search of every drive.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    std::string folder{letter, ':', '\\'};
    if (NamesAFolder(pattern)) AppendFolderPart(folder, FolderPartOf(pattern.substr(2)));
    return folder;
}

std::string_view SearchedPart(std::string_view pattern) {
    if (!NamesAFolder(pattern)) return pattern;
    const std::string_view rest = pattern.substr(2);
    return rest.substr(FolderPartOf(rest).size());
}

}  // namespace halvory
