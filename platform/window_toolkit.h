// What the program needs of a window toolkit: the one window with its menu, result list and
// status strip, the prompts, the event pump and the end of the program. The list is reached by
// message, with the window system's own message names and values, so that the Windows build
// can forward straight to user32.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/basic_types.h"

namespace halvory {

using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// An opaque window handle; wide enough to carry a native HWND.
using WindowHandle = std::intptr_t;

inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INITSTORAGE = 0x01A8;
inline constexpr WPARAM SB_BOTTOM = 7;

inline constexpr UINT MB_OK = 0x00;
inline constexpr UINT MB_ICONEXCLAMATION = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

inline constexpr int vbKeyEscape = 27;

enum class MenuCommand { mnuFindFiles, mnuFolderInfo };
enum class MousePointer { Default, Hourglass };

// The window's event handlers; the toolkit turns its events into these calls, each through
// CallFormHandler (platform/form_handler_call.h), which holds the one policy for a handler that
// fails: an exception that leaves a handler (ProgramEnded aside) is given to
// Form_HandlerFailed, which ends the active run as a stop would (its results kept) and says
// what failed; the program goes on. Only a failed Form_Load, after which there is no form to
// go on with, ends the program, with exit code 1, once a message has said so.
class FormEvents {
public:
    virtual ~FormEvents() = default;
    virtual void Form_Load() = 0;
    virtual void Form_Resize() = 0;
    virtual void Form_KeyDown(int KeyCode, int Shift) = 0;
    virtual void Form_Unload(int& Cancel) = 0;
    virtual void mnuFindFiles_Click() = 0;
    virtual void mnuFolderInfo_Click() = 0;
    // A handler failed with this reason; called by CallFormHandler only.
    virtual void Form_HandlerFailed(std::string_view reason) = 0;
};

// Thrown out of DoEvents once the program has been ended inside it, so that a running walk
// unwinds (closing its search) without running another step. The toolkit catches it where it
// called the handler that started the run.
struct ProgramEnded {};

class WindowToolkit {
public:
    virtual ~WindowToolkit() = default;

    // Dispatches every event waiting now, then returns. Throws ProgramEnded when a handler
    // it ran ended the program.
    virtual void DoEvents() = 0;

    virtual void StripClear() = 0;
    virtual void StripPrint(std::string_view line) = 0;
    // The strip's lines are now a run's summary: assistive technology is told them once.
    virtual void AnnounceStrip() = 0;

    virtual void ListClear() = 0;
    // Keyboard focus to the result list, also out of the menu bar where a run was started from
    // it, so that a run ends where its results can be used.
    virtual void FocusResults() = 0;
    virtual std::int64_t ListCount() = 0;
    virtual WindowHandle ListWindow() = 0;

    // For LB_ADDSTRING, lParam points at a NUL-ended narrow string.
    virtual LRESULT SendMessageA(WindowHandle window, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL MoveWindow(WindowHandle window, int x, int y, int width, int height,
                            BOOL repaint) = 0;

    virtual void SetMenuCaption(MenuCommand command, std::string_view caption) = 0;
    virtual void SetMenuEnabled(MenuCommand command, bool enabled) = 0;
    virtual void SetMousePointer(MousePointer pointer) = 0;

    // Modal; gives the text typed, or the empty text on Cancel. The text may hold a NUL.
    virtual std::string InputBox(std::string_view prompt, std::string_view title,
                                 std::string_view defaultAnswer) = 0;
    // Modal; style is MB_OK, MB_ICONINFORMATION or MB_ICONEXCLAMATION.
    virtual void MsgBox(std::string_view text, UINT style, std::string_view title) = 0;
    virtual void Beep() = 0;

    // Layout, all in pixels once SetScaleModePixels has been called.
    virtual void SetScaleModePixels() = 0;
    virtual int ClientWidth() = 0;
    virtual int ClientHeight() = 0;
    virtual int StripPixelHeight() = 0;
    // The screen and the window's outer size (frame, title and menu bar included).
    virtual int ScreenWidth() = 0;
    virtual int ScreenHeight() = 0;
    virtual int WindowWidth() = 0;
    virtual int WindowHeight() = 0;
    virtual void MoveForm(int left, int top) = 0;

    // Ends the program at once; no handler runs afterwards.
    virtual void EndProgram() = 0;
};

}  // namespace halvory
