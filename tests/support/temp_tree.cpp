/*
 * Makes a fresh folder under the system's temporary folder, fills it with folders and one-byte
 * files on request, and deletes the whole tree on destruction. Folder and File join a relative
 * UTF-8 path to the root that the constructor settled and return the result, and Files repeats
 * File.
 */
#include "tests/support/temp_tree.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace halvory::testing {

std::string NarrowName(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

TempTree::TempTree() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("halvory-test-" + std::to_string(random()));
        // False means a folder of this name already exists; it is left alone and another number is
        // drawn.
        if (std::filesystem::create_directory(candidate)) {
            root_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempTree::~TempTree() {
    std::error_code ignored;
    // Folders a test made unreadable must be readable again to be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(
             root_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Links are passed over because permissions would follow them and change their targets.
        // The iterator descends only on the increment, so a folder made readable here is entered
        // next.
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(root_, ignored);
}

std::filesystem::path TempTree::Folder(const std::string& relative) {
    auto path = root_ / std::filesystem::u8path(relative);
    std::filesystem::create_directories(path);
    return path;
}

std::filesystem::path TempTree::File(const std::string& relative) {
    auto path = root_ / std::filesystem::u8path(relative);
    std::filesystem::create_directories(path.parent_path());
    // The parent must exist first, as ofstream makes no folders.
    std::ofstream(path).put('x');
    return path;
}

void TempTree::Files(std::initializer_list<const char*> relatives) {
    for (const char* relative : relatives) File(relative);
}

}  // namespace halvory::testing
