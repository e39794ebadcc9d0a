// The main window on the fake toolkit over a file search of test drives, with its prompts
// answered as the test says: what the window's tests on every platform drive it through.
// Every search goes through a fault-injecting wrapper, which also watches how many are open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_search.h"
#include "tests/support/drive_search.h"
#include "tests/support/fake_toolkit.h"
#include "tests/support/faulty_file_search.h"
#include "window/form1.h"

namespace halvory::testing {

// The Folder Info report and the Find Files summary as the window words them.
std::string FolderInfoReport(std::int64_t folders, std::int64_t files);
std::string FindSummary(std::int64_t count, const std::string& pattern);

class FormDriver {
public:
    // Over the platform's own search of drives whose roots are test folders.
    explicit FormDriver(const DriveRoots& drives);
    // Over a search of the test's own making (a drive table, a tree in memory).
    explicit FormDriver(std::unique_ptr<FileSearch> search);
    explicit FormDriver(FileSearch& search);
    FormDriver(const FormDriver&) = delete;
    FormDriver& operator=(const FormDriver&) = delete;

    void FindFiles(const std::string& answer);
    void FolderInfo(const std::string& answer);
    SearchState& State() { return form.State(); }
    const MessageCall& LastMessage() const { return toolkit.messages.back(); }
    // The folders visited, from the strip's "Searching " lines, in order.
    std::vector<std::string> Visits() const;

private:
    // Before the members below, which are made over it.
    std::unique_ptr<FileSearch> owned_;

public:
    FaultyFileSearch files;
    FakeToolkit toolkit;
    Form1 form;
};

}  // namespace halvory::testing
