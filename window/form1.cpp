#include "window/form1.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/find_pattern.h"
#include "window/form_design.h"

namespace halvory {

void Form1::Form_Load() {
    toolkit_.SetScaleModePixels();
    state_.StripHeight = toolkit_.StripPixelHeight();
    state_.ListWindow = toolkit_.ListWindow();
    // A hint: the list grows past it.
    toolkit_.SendMessageA(state_.ListWindow, LB_INITSTORAGE, 30000, 6000000);
    const double left = (toolkit_.ScreenWidth() - toolkit_.WindowWidth()) * 0.5;
    const double top = (toolkit_.ScreenHeight() - toolkit_.WindowHeight()) * 0.5;
    toolkit_.MoveForm(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
}

void Form1::Form_Resize() {
    // A client area lower than the strip leaves the list at height 0, never below.
    const int height = std::max(0, toolkit_.ClientHeight() - state_.StripHeight);
    toolkit_.MoveWindow(state_.ListWindow, 0, 0, toolkit_.ClientWidth(), height, 1);
}

void Form1::Form_KeyDown(int KeyCode, int /*Shift*/) {
    if (KeyCode == vbKeyEscape && state_.Running) state_.Running = false;
}

void Form1::Form_Unload(int& /*Cancel*/) { toolkit_.EndProgram(); }

void Form1::Form_HandlerFailed(std::string_view reason) {
    // As a stop: a run still active ends at its next check, its results kept; one whose walk
    // the failure has left was ended already (Run).
    state_.Running = false;
    toolkit_.MsgBox("The command was stopped: " + std::string(reason), MB_ICONEXCLAMATION,
                    kFormCaption);
}

std::string Form1::Ask(std::string_view prompt, std::string_view title, std::string_view answer) {
    std::string typed = toolkit_.InputBox(prompt, title, answer);
    // Past a NUL the kernel would read another folder or pattern than the one shown.
    typed.resize(std::min(typed.size(), typed.find('\0')));
    return typed;
}

template <typename Walks>
void Form1::Run(MenuCommand command, Walks&& walks) {
    const MenuCommand other = command == MenuCommand::mnuFindFiles ? MenuCommand::mnuFolderInfo
                                                                   : MenuCommand::mnuFindFiles;
    toolkit_.SetMousePointer(MousePointer::Hourglass);
    state_.Running = true;
    state_.FindMode = command == MenuCommand::mnuFindFiles;
    toolkit_.SetMenuCaption(command, kStopCaption);
    (command == MenuCommand::mnuFindFiles ? findFilesActive_ : folderInfoActive_) = true;
    toolkit_.SetMenuEnabled(other, false);
    try {
        toolkit_.ListClear();
        walks();
    } catch (const ProgramEnded&) {
        throw;  // the window is gone: nothing to restore
    } catch (...) {
        EndRun(command);
        throw;
    }
    EndRun(command);
}

void Form1::EndRun(MenuCommand command) {
    state_.Running = false;
    state_.FindMode = false;
    if (command == MenuCommand::mnuFindFiles) {
        toolkit_.SetMenuCaption(command, kFindFilesCaption);
        findFilesActive_ = false;
        toolkit_.SetMenuEnabled(MenuCommand::mnuFolderInfo, true);
    } else {
        // Its start caption again: "&Folder Info..." would share Find Files' mnemonic F.
        toolkit_.SetMenuCaption(command, kFolderInfoCaption);
        folderInfoActive_ = false;
        toolkit_.SetMenuEnabled(MenuCommand::mnuFindFiles, true);
    }
    toolkit_.SetMousePointer(MousePointer::Default);
}

void Form1::mnuFindFiles_Click() {
    if (findFilesActive_) {
        state_.Running = false;
        return;
    }

    // The summary shows the pattern as typed; the search is for the drive path it names.
    const std::string typed = Ask(kFindFilesPrompt, "Find File(s)", "*.exe");
    state_.FileSpec = files_.DrivePathOf(typed);
    if (state_.FileSpec.empty()) return;

    // A pattern that begins with a drive ("C:\etc\*.conf", "C:*.txt") names the one folder to
    // walk; any other is searched for on every drive, folder part and all ("sub\*.txt").
    std::string start;
    if (NamesAFolder(state_.FileSpec)) {
        start = NamedFolder(state_.FileSpec);
        if (!FolderReadable(start)) {
            toolkit_.MsgBox(start, MB_ICONINFORMATION, "Path is invalid");
            return;
        }
    }

    Run(MenuCommand::mnuFindFiles, [&] {
        if (!start.empty()) {
            Walk(start);
            return;
        }
        const DWORD drives = files_.GetLogicalDrives();
        for (int i = 0; i < 32; ++i) {
            if ((drives >> i & 1u) && state_.Running) {
                Walk(std::string{static_cast<char>('A' + i), ':', '\\'});
            }
        }
    });

    toolkit_.StripClear();
    toolkit_.StripPrint("Find File(s): " + std::to_string(toolkit_.ListCount()) +
                        " items found matching \"" + typed + "\"");
    toolkit_.AnnounceStrip();
    toolkit_.Beep();
    toolkit_.FocusResults();
}

void Form1::Walk(const std::string& path) {
    try {
        WalkFolder(path);
    } catch (const std::bad_alloc&) {
        // As a failure inside the walker: the walk is abandoned, its searches closed, and the
        // command goes on with its next step.
    }
}

bool Form1::FolderReadable(const std::string& path) {
    const SearchHandle search = files_.FindFirstFileA((path + "*.*").c_str(), &state_.FindData);
    // The folder was read and held no entry at all: an empty drive root.
    if (search == INVALID_HANDLE_VALUE) {
        StopWhenOutOfDescriptors();
        return files_.GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    return files_.FindClose(search) != 0;
}

void Form1::mnuFolderInfo_Click() {
    if (folderInfoActive_) {
        state_.Running = false;
        return;
    }

    std::string path =
        files_.DrivePathOf(Ask("Enter a valid explicit path:", "Folder Info", "C:\\"));
    if (path.size() < 2) return;
    if (path[1] != ':') return;
    if (path.back() != '\\') path += '\\';
    if (!FolderReadable(path)) {
        toolkit_.MsgBox(path, MB_ICONINFORMATION, "Path is invalid");
        return;
    }

    state_.FolderCount = 0;
    state_.FileCount = 0;
    Run(MenuCommand::mnuFolderInfo, [&] { Walk(path); });

    toolkit_.StripClear();
    toolkit_.MsgBox("Total folders: \t" + std::to_string(state_.FolderCount) +
                        "\r\nTotal files: \t" + std::to_string(state_.FileCount),
                    MB_OK, "Folder Info for: " + path);
    toolkit_.FocusResults();
}

}  // namespace halvory
