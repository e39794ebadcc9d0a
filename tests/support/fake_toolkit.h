// A window toolkit for tests: records every service call, answers prompts from a queue, and
// runs scripted actions inside its event pump, where a real toolkit would dispatch events.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/window_toolkit.h"
#include "window/form_design.h"

namespace halvory::testing {

struct PromptCall {
    std::string prompt, title, defaultAnswer;
};
struct MessageCall {
    std::string text, title;
    UINT style;
};

class FakeToolkit : public WindowToolkit {
public:
    using Action = std::function<void()>;

    // Runs action at the first pump after the strip's last line became line (e.g.
    // "Searching C:\A\"), once.
    void AtPumpAfterStrip(std::string line, Action action);
    // Runs action at the given pump (1 is the first), once.
    void AtPump(std::int64_t pump, Action action);
    // Runs action at the first pump at which the list holds at least count lines, once.
    void AtPumpWithListCount(std::int64_t count, Action action);
    // Answers the next input prompts, in order; a prompt with no answer queued gets "".
    void QueueAnswer(std::string answer) { answers_.push_back(std::move(answer)); }

    // What was recorded.
    std::vector<std::string> log;           // every call, in order: "pump", "strip: ...", ...
    std::vector<std::string> stripLines;    // lines since the last strip clear
    std::vector<std::string> stripHistory;  // every line ever written
    std::vector<std::string> listLines;
    std::vector<PromptCall> prompts;
    std::vector<MessageCall> messages;
    std::map<MenuCommand, std::string> captions;
    std::map<MenuCommand, bool> enabled;
    MousePointer pointer = MousePointer::Default;
    int beeps = 0;
    // The strip's lines each time they were announced as a run's summary.
    std::vector<std::vector<std::string>> announced;
    std::int64_t pumps = 0;
    bool redrawOn = true;
    bool ended = false;
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    } listRect;
    std::int64_t reservedItems = 0, reservedBytes = 0;

    // Layout the window reports.
    int clientWidth = kClientWidth96, clientHeight = kClientHeight96, stripHeight = kStripHeight96;
    int screenWidth = 1920, screenHeight = 1080, windowWidth = 466, windowHeight = 297;
    int formLeft = 0, formTop = 0;
    bool scaleModePixels = false;

    static constexpr WindowHandle kListWindow = 0x1234;

    void DoEvents() override;
    void StripClear() override;
    void StripPrint(std::string_view line) override;
    void AnnounceStrip() override;
    void ListClear() override;
    void FocusResults() override { log.push_back("focus results"); }
    std::int64_t ListCount() override { return static_cast<std::int64_t>(listLines.size()); }
    WindowHandle ListWindow() override { return kListWindow; }
    LRESULT SendMessageA(WindowHandle window, UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL MoveWindow(WindowHandle window, int x, int y, int width, int height,
                    BOOL repaint) override;
    void SetMenuCaption(MenuCommand command, std::string_view caption) override;
    void SetMenuEnabled(MenuCommand command, bool enabledFlag) override;
    void SetMousePointer(MousePointer newPointer) override;
    std::string InputBox(std::string_view prompt, std::string_view title,
                         std::string_view defaultAnswer) override;
    void MsgBox(std::string_view text, UINT style, std::string_view title) override;
    void Beep() override;
    void SetScaleModePixels() override { scaleModePixels = true; }
    int ClientWidth() override { return clientWidth; }
    int ClientHeight() override { return clientHeight; }
    int StripPixelHeight() override { return stripHeight; }
    int ScreenWidth() override { return screenWidth; }
    int ScreenHeight() override { return screenHeight; }
    int WindowWidth() override { return windowWidth; }
    int WindowHeight() override { return windowHeight; }
    void MoveForm(int left, int top) override;
    void EndProgram() override;

private:
    struct Scripted {
        std::function<bool()> due;
        Action action;
    };
    std::vector<Scripted> script_;
    std::deque<std::string> answers_;
};

}  // namespace halvory::testing
