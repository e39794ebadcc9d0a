// The window toolkit on Qt Widgets: Form1's window with its menu bar, result list and status
// strip, the prompts and message boxes, the event pump and the end of the program.
//
// Construct it after the QApplication; Show attaches the window's handlers and shows it. Every
// handler the toolkit calls from a Qt event goes through CallFormHandler: no exception ever
// crosses a Qt frame, and once the program has ended no handler is called any more.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window_toolkit.h"

class QAction;
class QMainWindow;

namespace halvory::qt {

class FormWindow;
class KeyPreview;
class ListBox;

class QtToolkit : public WindowToolkit {
public:
    QtToolkit();
    ~QtToolkit() override;
    QtToolkit(const QtToolkit&) = delete;
    QtToolkit& operator=(const QtToolkit&) = delete;

    // Creates and shows the window, runs Form_Load and the first Form_Resize; from then on
    // the window's events call the form's handlers. A close before the form is loaded ends
    // the program there, and the form is never loaded.
    void Show(FormEvents& form);
    // Show, then the event loop until the program ends: the program's exit code, 0, or 1 when
    // the form failed to load.
    int Run(FormEvents& form);
    // A test seam: runs once inside Show, after the window is shown and before the form is
    // loaded (where a close from the window system can come).
    void SetBeforeLoadHook(std::function<void()> hook) { beforeLoad_ = std::move(hook); }
    QMainWindow* MainWindow();
    // How the result list's commands find a result's file: without it they cannot open or
    // locate results, and the list offers no Linux paths.
    void SetNativePaths(std::function<std::optional<std::string>(std::string_view line)> nativePathOf);
    // Whether EndProgram has been called.
    bool Ended() const { return ended_; }

    void DoEvents() override;

    void StripClear() override;
    void StripPrint(std::string_view line) override;
    void AnnounceStrip() override;

    void ListClear() override;
    void FocusResults() override;
    std::int64_t ListCount() override;
    WindowHandle ListWindow() override;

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

    void SetScaleModePixels() override {}  // Qt's widget unit is the pixel already
    int ClientWidth() override;
    int ClientHeight() override;
    int StripPixelHeight() override;
    int ScreenWidth() override;
    int ScreenHeight() override;
    int WindowWidth() override;
    int WindowHeight() override;
    void MoveForm(int left, int top) override;

    void EndProgram() override;

private:
    // Calls one of the form's handlers from a Qt event, once the form is loaded.
    template <typename Handler>
    void Dispatch(Handler&& handler);
    QAction* Command(MenuCommand command);
    // After a modal box: a close inside it ends the handler that opened it.
    void ThrowIfEnded() const;
    // The list no longer says the summary the strip showed.
    void ForgetAnnouncement();

    std::unique_ptr<FormWindow> window_;
    std::unique_ptr<ListBox> list_;
    KeyPreview* keyPreview_ = nullptr;  // owned by window_
    FormEvents* form_ = nullptr;
    std::function<void()> beforeLoad_;
    bool loaded_ = false;
    bool ended_ = false;
    int exitCode_ = 0;
    std::chrono::steady_clock::time_point lastDispatch_{};
};

}  // namespace halvory::qt
