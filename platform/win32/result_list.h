// The result list's commands on user32: the LISTBOX keeps its own extended selection (click,
// Shift and Ctrl with the mouse and the arrows); this adds Ctrl+A, Ctrl+C, Enter and a
// double-click to open, the context menu (right-click, the Menu key, Shift+F10) of
// results/result_menu.h, and the tooltip of a cut row (row_tip.h). What each command does is
// results/' to decide; this gives it the rows, and result_actions.h the platform's calls. It
// takes the list's window procedure over and hands every other message on to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/result_actions.h"
#include "platform/win32/row_tip.h"
#include "platform/window_toolkit.h"
#include "results/result_menu.h"

namespace halvory::win32 {

class ShellActions;

class ResultList {
public:
    explicit ResultList(ShellActions& shell) : actions_(shell) {}
    ResultList(const ResultList&) = delete;
    ResultList& operator=(const ResultList&) = delete;

    // Takes over the LISTBOX, which must have LBS_EXTENDEDSEL, LBS_NOTIFY, LBS_OWNERDRAWFIXED
    // and LBS_HASSTRINGS, and gives its rows the height the standard list gives its font; the
    // message boxes it shows are owned by owner.
    void Attach(WindowHandle list, WindowHandle owner);
    // The list told its parent of a double-click (LBN_DBLCLK).
    void DoubleClicked();
    // The list asks its parent to draw a row (WM_DRAWITEM's DRAWITEMSTRUCT): as the standard
    // list box draws it, but a row too wide for the list loses the middle of its folder part
    // (results/text_elision.h). The list keeps each whole line as its string.
    void DrawRow(const void* drawItem) const;

private:
    struct Procedure;

    // Each gives true when it took the message, which then goes no further.
    bool OnKeyDown(std::uintptr_t key);
    bool OnRightButton(bool down, int clientX, int clientY);
    // The menu at a point of the screen, or, from the keyboard, below the row it acts on.
    void OpenMenu(int screenX, int screenY, bool fromKeyboard);
    void Carry(results::ResultCommand command);
    // The row the keyboard's menu acts on, brought into view: the current one, else the
    // first in view, which becomes current; -1 in an empty list.
    int RowForMenu();
    // On a right-click: a row not yet selected becomes the only selected row.
    void SelectForContextMenu(int clientX, int clientY);
    // With nothing selected, a Shift gesture extends from the current row.
    void AnchorAtCurrentRow();
    void SelectAll();
    // Ctrl with a move key: the current row moves, the selection stays. Ctrl+Space: the
    // current row is selected or unselected. Each gives true: the key is taken.
    bool MoveCurrent(std::uintptr_t key);
    bool ToggleCurrent();
    // With nothing selected, selects the first row (else the last) alone, its caret and
    // anchor there, in view; false where there is none or a row is selected.
    bool SelectFirstChoice(bool first);
    void CopySelection();
    void OpenCurrent();
    // The row's line in the program's UTF-8, names in the WTF-8 form included.
    std::string Line(int row) const;
    std::vector<int> SelectedRows() const;
    // The height the standard list box gives a row in its font.
    void SetRowHeightFromFont();
    // The selected rows' lines, in order.
    std::vector<std::string> SelectedLines() const;

    ResultActions actions_;
    RowTip tip_;
    WindowHandle list_ = 0, owner_ = 0;
    // No row has been chosen since the list was emptied: its caret is the list box's own.
    bool fresh_ = true;
    std::intptr_t listProcedure_ = 0;
};

}  // namespace halvory::win32
