/*
 * Passes searches through to another FileSearch and makes chosen folders misbehave. Faults are
 * registered by folder key; a successful open copies those for its folder into a record under the
 * new handle, and each advance consults that record, so an advance fault registered later does not
 * touch a search already open. A nonzero injectedError_ hides the inner search's error from
 * GetLastError, which is why each search call resets or sets it.
 */
#include "tests/support/faulty_file_search.h"

#include <stdexcept>

#include <algorithm>
#include <cctype>
#include <new>

namespace halvory::testing {

namespace {

// Keeps everything through the last backslash, in upper case, so the search string "c:\a\*.txt"
// and the folder "C:\A\" both give "C:\A\". With no backslash, rfind's npos plus 1 wraps to 0 and
// the key is empty.
std::string FolderKey(std::string_view fileName) {
    std::string folder(fileName.substr(0, fileName.rfind('\\') + 1));
    for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folder;
}

}  // namespace

void FaultyFileSearch::FailOpen(std::string folder, DWORD error) {
    failOpen_[FolderKey(folder)] = error;
}

void FaultyFileSearch::FailAdvanceAfter(std::string folder, int entries) {
    failAdvanceAfter_[FolderKey(folder)] = entries;
}

void FaultyFileSearch::ThrowOnAdvance(std::string folder) {
    throwOnAdvance_.push_back(FolderKey(folder));
}

void FaultyFileSearch::FailOnAdvance(std::string folder, std::string what) {
    failOnAdvance_[FolderKey(folder)] = std::move(what);
}

void FaultyFileSearch::OnOpen(std::string folder, std::function<void()> action) {
    onOpen_[FolderKey(folder)] = std::move(action);
}

SearchHandle FaultyFileSearch::FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) {
    opened.emplace_back(fileName);
    const std::string folder = FolderKey(fileName);
    // Runs before the failure lookup, so the action can itself register a FailOpen that hits this
    // very open.
    if (const auto hook = onOpen_.find(folder); hook != onOpen_.end()) hook->second();
    if (auto failure = failOpen_.find(folder); failure != failOpen_.end()) {
        injectedError_ = failure->second;
        return INVALID_HANDLE_VALUE;
    }
    injectedError_ = 0;
    const SearchHandle handle = inner_.FindFirstFileA(fileName, findData);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    OpenSearch search;
    if (auto limit = failAdvanceAfter_.find(folder); limit != failAdvanceAfter_.end()) {
        search.limit = limit->second;
    }
    search.throwOnAdvance =
        std::find(throwOnAdvance_.begin(), throwOnAdvance_.end(), folder) != throwOnAdvance_.end();
    if (const auto failing = failOnAdvance_.find(folder); failing != failOnAdvance_.end()) {
        search.failure = failing->second;
    }
    open_[handle] = search;
    mostOpen_ = std::max(mostOpen_, OpenNow());
    return handle;
}

BOOL FaultyFileSearch::FindNextFileA(SearchHandle handle, WIN32_FIND_DATA* findData) {
    injectedError_ = 0;
    auto search = open_.find(handle);
    // The throw leaves the record in place: the search counts as open until FindClose succeeds,
    // which shows whether the caller closes it while unwinding.
    if (search != open_.end() && search->second.throwOnAdvance) throw std::bad_alloc();
    if (search != open_.end() && !search->second.failure.empty()) {
        throw std::runtime_error(search->second.failure);
    }
    // delivered starts at 1 because the open already returned an entry. With a limit of 3, two
    // advances succeed and the third fails; a negative limit means none.
    if (search != open_.end() && search->second.limit >= 0 &&
        search->second.delivered >= search->second.limit) {
        injectedError_ = ERROR_NOT_READY;
        return 0;
    }
    const BOOL advanced = inner_.FindNextFileA(handle, findData);
    if (advanced && search != open_.end()) ++search->second.delivered;
    return advanced;
}

BOOL FaultyFileSearch::FindClose(SearchHandle handle) {
    injectedError_ = 0;
    const BOOL closed = inner_.FindClose(handle);
    // A refused close keeps its record, so OpenNow still counts it.
    if (closed) open_.erase(handle);
    return closed;
}

}  // namespace halvory::testing
