// Test drives on Windows: each letter stands for a test folder, and a drive path is turned
// into that folder's path before the real kernel32 search sees it.
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/folder_path.h"
#include "platform/win32/win32_file_search.h"
#include "tests/support/drive_search.h"

namespace halvory::testing {
namespace {

// The folder's Windows path in UTF-8 (the programs' active code page), without a final
// backslash, so that the rest of a drive path ("\a\*.txt") can follow it.
std::string FolderPath(const std::filesystem::path& folder) {
    const std::u8string utf8 = std::filesystem::absolute(folder).make_preferred().u8string();
    std::string path(utf8.begin(), utf8.end());
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

class TestDriveSearch final : public FileSearch {
public:
    explicit TestDriveSearch(const DriveRoots& drives) {
        for (const auto& [letter, root] : drives) {
            const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            roots_[upper] = FolderPath(root);
            mask_ |= DWORD{1} << (upper - 'A');
        }
    }

    DWORD GetLogicalDrives() override { return mask_; }

    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override {
        const std::optional<std::string> path = OnTestDrive(fileName);
        if (!path) {
            // A letter that is not a test drive must not reach the real drives of the machine.
            ownError_ = ERROR_PATH_NOT_FOUND;
            return INVALID_HANDLE_VALUE;
        }
        ownError_.reset();
        return real_.FindFirstFileA(path->c_str(), findData);
    }

    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override {
        ownError_.reset();
        return real_.FindNextFileA(search, findData);
    }

    BOOL FindClose(SearchHandle search) override {
        ownError_.reset();
        return real_.FindClose(search);
    }

    DWORD GetLastError() override { return ownError_ ? *ownError_ : real_.GetLastError(); }

private:
    // "C:\a\*.txt" -> "<folder of C:>\a\*.txt"; nothing when the letter is not a test drive.
    std::optional<std::string> OnTestDrive(const std::string& fileName) const {
        if (fileName.size() < 2 || fileName[1] != ':') return std::nullopt;
        const char upper =
            static_cast<char>(std::toupper(static_cast<unsigned char>(fileName[0])));
        const auto root = roots_.find(upper);
        if (root == roots_.end()) return std::nullopt;
        // Resolved as on a real drive, where ".." never climbs above the root: the test
        // folder's own parent must not be reached.
        const std::string_view rest = std::string_view(fileName).substr(2);
        const std::string_view folderPart = FolderPartOf(rest);
        std::string folder = "C:\\";
        AppendFolderPart(folder, folderPart);
        return root->second + folder.substr(2) + std::string(rest.substr(folderPart.size()));
    }

    win32::Win32FileSearch real_;
    std::map<char, std::string> roots_;
    DWORD mask_ = 0;
    std::optional<DWORD> ownError_;
};

}  // namespace

std::unique_ptr<FileSearch> MakeDriveSearch(const DriveRoots& drives) {
    return std::make_unique<TestDriveSearch>(drives);
}

// The test drives are folders standing in for drive roots, and a folder's search returns "."
// and "..".
bool DotEntriesAtDriveRoot() { return true; }

}  // namespace halvory::testing
