// The result list's commands on user32: the LISTBOX keeps its own extended selection (click,
// Shift and Ctrl with the mouse and the arrows); this adds Ctrl+A, Ctrl+C, Enter and a
// double-click to open, and the context menu (right-click, the Menu key, Shift+F10) with Open,
// Open Containing Folder and Copy, and a tooltip with the whole line over a row cut at the
// list's right edge. It takes the list's window procedure over and hands every
// other message on to it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_toolkit.h"

namespace halvory::win32 {

class ShellActions;

class ResultList {
public:
    explicit ResultList(ShellActions& shell) : shell_(shell) {}
    ResultList(const ResultList&) = delete;
    ResultList& operator=(const ResultList&) = delete;

    // Takes over the LISTBOX, which must have LBS_EXTENDEDSEL and LBS_NOTIFY; the message
    // boxes it shows are owned by owner.
    void Attach(WindowHandle list, WindowHandle owner);
    // A notification (WM_COMMAND's high word) that the list sent its parent.
    void Notified(unsigned code);

    void SelectAll();
    // The selected lines as shown, one per line, as Unicode text on the clipboard.
    void CopySelection();
    // The current row's file or folder, with its default application.
    void OpenCurrent();
    // The folder that holds the current row's entry, with the entry selected.
    void OpenCurrentsFolder();

private:
    struct Procedure;

    // Runs the menu at a point of the screen, or under the current row when fromKeyboard.
    void ShowContextMenu(int screenX, int screenY, bool fromKeyboard);
    // On a right-click: a row not yet selected becomes the only selected row.
    void SelectForContextMenu(int clientX, int clientY);
    // The row under a point of the list, or -1 where there is none.
    int RowAt(int clientX, int clientY) const;
    int CurrentRow() const;
    // With nothing selected, a Shift gesture extends from the current row.
    void AnchorAtCurrentRow();
    std::string Line(int row) const;
    // The shell's open, or a message box naming the path when it failed.
    void OpenPath(const std::wstring& path);
    void Problem(const std::wstring& text);
    void CreateTip();
    // The pointer is over a point of the list: the tip follows it from row to row.
    void PointAt(int clientX, int clientY);
    void RelayToTip(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    void HideTip();
    bool IsCut(int row) const;
    bool PlaceTipOverRow();

    ShellActions& shell_;
    WindowHandle list_ = 0, owner_ = 0, tip_ = 0;
    int tipRow_ = -1;
    std::intptr_t listProcedure_ = 0;
};

}  // namespace halvory::win32
