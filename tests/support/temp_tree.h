// A real folder tree in a fresh temporary folder, removed again when the test ends.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

namespace halvory::testing {

// A path's file name in UTF-8, the narrow spelling the file search uses.
std::string NarrowName(const std::filesystem::path& path);

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Paths relative to the root, with "/" between folders; parents are made as needed.
    std::filesystem::path Folder(const std::string& relative);
    std::filesystem::path File(const std::string& relative);
    void Files(std::initializer_list<const char*> relatives);

private:
    std::filesystem::path root_;
};

}  // namespace halvory::testing
