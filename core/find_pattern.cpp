#include "core/find_pattern.h"

#include "core/folder_path.h"

namespace halvory {

std::string NamedFolder(std::string_view pattern) {
    char letter = pattern.empty() ? '\0' : pattern[0];
    // Upper case, so that "c:\x\*.txt" lists the same lines as a search of every drive.
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    std::string folder{letter, ':', '\\'};
    if (NamesAFolder(pattern)) AppendFolderPart(folder, FolderPartOf(pattern.substr(2)));
    return folder;
}

}  // namespace halvory
