// The program's one window: its load, resize, key and close handling and its two commands.
#pragma once

#include <string>

#include "core/search_core.h"
#include "platform/file_search.h"
#include "platform/window_toolkit.h"

namespace halvory {

inline constexpr char kFindFilesPrompt[] =
    "Enter a file spec:\r\n\r\n"
    "Searching will begin at drive A and continue "
    "until no more drives are found.  "
    "Click Stop! at any time.\r\n"
    "The * and ? wildcards can be used.";

class Form1 : public SearchCore, public FormEvents {
public:
    Form1(FileSearch& files, WindowToolkit& toolkit) : SearchCore(files, toolkit) {}

    void Form_Load() override;
    void Form_Resize() override;
    void Form_KeyDown(int KeyCode, int Shift) override;
    void Form_Unload(int& Cancel) override;
    void mnuFindFiles_Click() override;
    void mnuFolderInfo_Click() override;
    void Form_HandlerFailed(std::string_view reason) override;

private:
    // Whether each command's run is active: set where the command captions itself "&Stop!",
    // cleared where it restores its caption. Running alone cannot tell, as a stop clears it.
    bool findFilesActive_ = false;
    bool folderInfoActive_ = false;

    // WalkFolder on path; an allocation failure abandons the walk as a failure inside the
    // walker does.
    void Walk(const std::string& path);
    // The command's run, between its start (its caption "&Stop!", the other command disabled,
    // the list emptied) and the end of its walk, after which the window is as before the run.
    // A failure that leaves the walk ends the run there, then goes on to the toolkit.
    template <typename Walks>
    void Run(MenuCommand command, Walks&& walks);
    void EndRun(MenuCommand command);
    // The prompt's answer, read up to a NUL as the kernel would read it.
    std::string Ask(std::string_view prompt, std::string_view title, std::string_view answer);
    // Whether a search can be opened in the folder; an empty but readable folder passes.
    bool FolderReadable(const std::string& path);
};

}  // namespace halvory
