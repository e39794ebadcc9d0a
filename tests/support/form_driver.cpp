/*
 * Runs the form as a program would, loading and then resizing it on construction, with the fake
 * toolkit and the fault-injecting search beneath it. A command queues its answer and then clicks
 * the menu, and the results are read back from the toolkit's records.
 */
#include "tests/support/form_driver.h"

#include <utility>

namespace halvory::testing {

std::string FolderInfoReport(std::int64_t folders, std::int64_t files) {
    return "Total folders: \t" + std::to_string(folders) + "\r\nTotal files: \t" +
           std::to_string(files);
}

std::string FindSummary(std::int64_t count, const std::string& pattern) {
    return "Find File(s): " + std::to_string(count) + " items found matching \"" + pattern + "\"";
}

FormDriver::FormDriver(const DriveRoots& drives) : FormDriver(MakeDriveSearch(drives)) {}

// Built from *owned_ because search is null once moved from.
FormDriver::FormDriver(std::unique_ptr<FileSearch> search)
    : owned_(std::move(search)), files(*owned_), form(files, toolkit) {
    form.Form_Load();
    form.Form_Resize();
}

FormDriver::FormDriver(FileSearch& search) : files(search), form(files, toolkit) {
    form.Form_Load();
    form.Form_Resize();
}

void FormDriver::FindFiles(const std::string& answer) {
    // Must come before the click, which asks during the call. An answer no prompt takes stays
    // queued for the next one.
    toolkit.QueueAnswer(answer);
    form.mnuFindFiles_Click();
}

void FormDriver::FolderInfo(const std::string& answer) {
    toolkit.QueueAnswer(answer);
    form.mnuFolderInfo_Click();
}

std::vector<std::string> FormDriver::Visits() const {
    std::vector<std::string> visits;
    for (const std::string& line : toolkit.stripHistory) {
        // Searching from position 0 only tests the prefix, whose length is 10: "Searching C:\A\"
        // gives "C:\A\".
        if (line.rfind("Searching ", 0) == 0) visits.push_back(line.substr(10));
    }
    return visits;
}

}  // namespace halvory::testing
