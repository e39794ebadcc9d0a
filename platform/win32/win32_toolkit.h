// The window toolkit on user32: the top-level window "Halvory" with its two menu commands, a
// real LISTBOX as the result list (result_list.h), the strip (status_strip.h), the prompts, the
// event pump and the end of the program. The list is the real control: messages sent to
// ListWindow() go straight to it, but for LB_ADDSTRING's line, which goes in as UTF-16, and the
// walk's WM_SETREDRAW and WM_VSCROLL, which pace its painting (list_repaint.h).
#pragma once

#include <memory>
#include <string>

#include "platform/win32/list_repaint.h"
#include "platform/win32/result_list.h"
#include "platform/win32/shell_actions.h"
#include "platform/win32/status_strip.h"
#include "platform/window_toolkit.h"

namespace halvory::win32 {

class Win32Toolkit final : public WindowToolkit {
public:
    // The result list opens what the user asks for through the system's shell, or through
    // the shell given.
    Win32Toolkit() : ownShell_(std::make_unique<WindowsShell>()), results_(*ownShell_) {}
    explicit Win32Toolkit(ShellActions& shell) : results_(shell) {}
    ~Win32Toolkit() override;
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;

    // Creates the window, loads the form into it, shows it and handles its events until it is
    // closed. Gives the program's exit code: 0 once the window is closed, at any moment; 1
    // when the load failed, after a message box that says so. A handler that fails later is
    // the form's to tell (platform/form_handler_call.h), and the program goes on.
    int Run(FormEvents& form);

    void DoEvents() override;
    void StripClear() override;
    void StripPrint(std::string_view line) override;
    // The strip's window text, which assistive technology reads, carries its lines already.
    void AnnounceStrip() override {}
    void FocusResults() override;
    void ListClear() override;
    std::int64_t ListCount() override;
    WindowHandle ListWindow() override { return list_; }
    LRESULT SendMessageA(WindowHandle window, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL MoveWindow(WindowHandle window, int x, int y, int width, int height,
                    BOOL repaint) override;
    void SetMenuCaption(MenuCommand command, std::string_view caption) override;
    void SetMenuEnabled(MenuCommand command, bool enabled) override;
    void SetMousePointer(MousePointer pointer) override;
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultAnswer) override;
    void MsgBox(std::string_view text, UINT style, std::string_view title) override;
    void Beep() override;
    void SetScaleModePixels() override {}  // the window's unit is the pixel already
    int ClientWidth() override;
    int ClientHeight() override;
    int StripPixelHeight() override { return stripHeight_; }
    int ScreenWidth() override;
    int ScreenHeight() override;
    int WindowWidth() override;
    int WindowHeight() override;
    void MoveForm(int left, int top) override;
    void EndProgram() override;

private:
    friend struct WindowProcedures;

    void CreateWindows();
    void CreateForm(int clientWidth, int clientHeight);
    void CreateList(int clientWidth, int clientHeight);
    // Runs one handler of the form, unless the program has ended, through the one failure
    // policy: no exception leaves it, as the window procedure that calls it is a frame of
    // user32's.
    template <typename Handler>
    void Dispatch(Handler&& handler);
    // Shows the form every key-down meant for its window or one of its controls, then lets
    // the message go on to its control.
    void DeliverMessage(const void* message);
    void DockStrip() { strip_.Dock(stripHeight_); }
    // A run is over: the list and the strip show what it left, now.
    void ShowRunsEnd();

    FormEvents* form_ = nullptr;
    WindowHandle main_ = 0, list_ = 0, menu_ = 0, font_ = 0;
    int dpi_ = 96;
    int stripHeight_ = 0;
    bool loaded_ = false;
    bool ended_ = false;
    bool placed_ = false;
    int placedLeft_ = 0, placedTop_ = 0;
    MousePointer pointer_ = MousePointer::Default;
    StatusStrip strip_;
    ListRepaint listRepaint_;
    std::unique_ptr<WindowsShell> ownShell_;
    ResultList results_;
};

}  // namespace halvory::win32
