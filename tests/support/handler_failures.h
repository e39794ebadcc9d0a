// What a handler that fails does, for every toolkit: the cases, and a form that fails where a
// case says. Each toolkit's suite runs Form1 through this form in its real window over the
// fixture tree, makes the failure come, and checks the outcome the case gives.
#pragma once

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_toolkit.h"
#include "window/form1.h"

namespace halvory::testing {

enum class FailurePlace {
    // The file search fails (std::runtime_error) in the middle of a Find Files run, in the
    // fixture's folder A\\B: the failure leaves the command's own frame.
    WalkOfTheRun,
    // A key-down handled in the pump of a Find Files run runs out of memory, in folder A\\B.
    HandlerInTheRun,
    // Folder Info runs out of memory before its prompt, with no run active.
    CommandWhileIdle,
    // Form_Load runs out of memory: there is no form to go on with.
    Load,
};

struct HandlerFailureCase {
    const char* name;
    FailurePlace place;
    // The message box that says so.
    const char* message;
    // The program goes on after the box; else it ends with exit code 1.
    bool goesOn;
    // A run was active: it ended as a stop (captions and pointer as before it, the results
    // found before the failure kept), with its summary written where its walk returned.
    bool runEnded;
    bool summaryWritten;
};

inline const HandlerFailureCase kHandlerFailureCases[] = {
    {"the walk of a run fails", FailurePlace::WalkOfTheRun,
     "The command was stopped: the disk failed", true, true, false},
    {"a handler inside a run fails", FailurePlace::HandlerInTheRun,
     "The command was stopped: there is not enough memory.", true, true, true},
    {"a command fails while idle", FailurePlace::CommandWhileIdle,
     "The command was stopped: there is not enough memory.", true, false, false},
    {"the load fails", FailurePlace::Load,
     "Halvory could not start: there is not enough memory.", false, false, false},
};

// The fixture, files below C:\. A walk lists A's own files before it enters A\B.
inline const std::vector<std::string> kFailureTreeFiles = {"A/a.txt", "A/B/b.txt",
                                                           "A/B/sub/c.txt"};
// What a Find Files run for "*.txt" has listed when the failure comes in A\B.
inline const std::vector<std::string> kLinesBeforeTheFailure = {"C:\\A\\a.txt"};
inline constexpr char kFailurePattern[] = "*.txt";
inline constexpr char kFailingFolder[] = "C:\\A\\B\\";
inline constexpr char kWalkFailure[] = "the disk failed";

// Form1 with the case's failure. For WalkOfTheRun the suite also makes its file search fail
// (FaultyFileSearch::FailOnAdvance(kFailingFolder, kWalkFailure)); for HandlerInTheRun it
// sends a key while the run is in kFailingFolder, as its toolkit delivers one.
class FailingForm final : public FormEvents {
public:
    FailingForm(Form1& form, FailurePlace place) : form_(form), place_(place) {}

    void Form_Load() override {
        if (place_ == FailurePlace::Load) throw std::bad_alloc();
        form_.Form_Load();
    }
    void Form_Resize() override { form_.Form_Resize(); }
    void Form_KeyDown(int KeyCode, int Shift) override {
        if (place_ == FailurePlace::HandlerInTheRun && form_.State().Running) {
            throw std::bad_alloc();
        }
        form_.Form_KeyDown(KeyCode, Shift);
    }
    void Form_Unload(int& Cancel) override { form_.Form_Unload(Cancel); }
    void mnuFindFiles_Click() override { form_.mnuFindFiles_Click(); }
    void mnuFolderInfo_Click() override {
        if (place_ == FailurePlace::CommandWhileIdle) throw std::bad_alloc();
        form_.mnuFolderInfo_Click();
    }
    void Form_HandlerFailed(std::string_view reason) override { form_.Form_HandlerFailed(reason); }

private:
    Form1& form_;
    FailurePlace place_;
};

}  // namespace halvory::testing
