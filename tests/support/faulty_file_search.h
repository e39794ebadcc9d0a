// Wraps a real file search to inject what a test cannot provoke on a real disk as root (a
// refused folder, an advance that fails, an allocation that fails) and to watch how searches are opened and closed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/file_search.h"

namespace halvory::testing {

class FaultyFileSearch : public FileSearch {
public:
    explicit FaultyFileSearch(FileSearch& inner) : inner_(inner) {}

    // Opens of a search in this folder (a path ending in a backslash, in any case) fail with
    // the error.
    void FailOpen(std::string folder, DWORD error = ERROR_ACCESS_DENIED);
    // Searches in this folder deliver at most this many entries, then an advance fails.
    void FailAdvanceAfter(std::string folder, int entries);
    // The first advance of a search in this folder throws std::bad_alloc, as running out of
    // memory in the middle of a folder would.
    void ThrowOnAdvance(std::string folder);
    // ... or a std::runtime_error with this text, as a fault nobody planned for would.
    void FailOnAdvance(std::string folder, std::string what);
    // Runs the action each time a search in this folder is opened, before it is.
    void OnOpen(std::string folder, std::function<void()> action);

    // Searches open now, the most ever open at once, and every search string opened.
    int OpenNow() const { return static_cast<int>(open_.size()); }
    int MostOpen() const { return mostOpen_; }
    std::vector<std::string> opened;

    DWORD GetLogicalDrives() override { return inner_.GetLogicalDrives(); }
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override;
    BOOL FindClose(SearchHandle search) override;
    // Whether the walk's word on where it is reaches the search; without it the search
    // answers by the text alone.
    bool passWhereTheWalkIs = true;
    void EnterFolder(std::string_view name) override {
        if (passWhereTheWalkIs) inner_.EnterFolder(name);
    }
    void LeaveFolder() noexcept override {
        if (passWhereTheWalkIs) inner_.LeaveFolder();
    }
    void EndOfWalk() noexcept override { inner_.EndOfWalk(); }
    DWORD GetLastError() override { return injectedError_ ? injectedError_ : inner_.GetLastError(); }
    std::string DrivePathOf(std::string_view typed) override { return inner_.DrivePathOf(typed); }

private:
    FileSearch& inner_;
    std::map<std::string, DWORD> failOpen_;
    std::map<std::string, int> failAdvanceAfter_;
    std::vector<std::string> throwOnAdvance_;
    std::map<std::string, std::string> failOnAdvance_;
    std::map<std::string, std::function<void()>> onOpen_;
    struct OpenSearch {
        int delivered = 1;
        int limit = -1;
        bool throwOnAdvance = false;
        std::string failure;
    };
    std::map<SearchHandle, OpenSearch> open_;
    int mostOpen_ = 0;
    DWORD injectedError_ = 0;
};

}  // namespace halvory::testing
