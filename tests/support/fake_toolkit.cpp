/*
 * Replaces the window system in tests: the services the program calls write a line to log and set
 * public fields that a test reads afterwards. DoEvents is where control turns round: it counts the
 * pump, then runs the scripted actions whose conditions hold at that moment. The conditions read
 * the same strip lines, list lines and pump count that the other calls change, so what the program
 * showed before a pump decides what fires in it. Once ended is set, the program must not pump
 * again.
 */
#include "tests/support/fake_toolkit.h"

#include <stdexcept>

namespace halvory::testing {

// The condition is looked at only inside DoEvents, so a line that is printed and then followed by
// another before the next pump never triggers the action. The lambda holds this, so the toolkit
// must stay at its address while the entry waits.
void FakeToolkit::AtPumpAfterStrip(std::string line, Action action) {
    script_.push_back({[this, line = std::move(line)] {
                           return !stripLines.empty() && stripLines.back() == line;
                       },
                       std::move(action)});
}

// DoEvents raises pumps before testing, and the test is for equality: a number already passed
// stays in the script and never fires.
void FakeToolkit::AtPump(std::int64_t pump, Action action) {
    script_.push_back({[this, pump] { return pumps == pump; }, std::move(action)});
}

// At least, not exactly, because several lines may arrive between pumps: with count 3, a list that
// grows from 2 to 5 lines still fires.
void FakeToolkit::AtPumpWithListCount(std::int64_t count, Action action) {
    script_.push_back({[this, count] { return ListCount() >= count; }, std::move(action)});
}

void FakeToolkit::DoEvents() {
    if (ended) throw std::logic_error("event pump run after the program ended");
    ++pumps;
    log.push_back("pump");
    // An action may add to the script; take the due ones out first.
    std::vector<Action> due;
    // Every condition is tested before an action runs, so what one action changes can make another
    // due only at a later pump. Erasing the entry here is also what makes it run once, even if the
    // action pumps again.
    for (auto it = script_.begin(); it != script_.end();) {
        if (it->due()) {
            due.push_back(std::move(it->action));
            it = script_.erase(it);
        } else {
            ++it;
        }
    }
    for (Action& action : due) {
        action();
        // Unwinds out of the program's own loop as soon as an action has ended it. Actions left in
        // due are dropped: if two were due and the first ended the program, the second never runs.
        if (ended) throw ProgramEnded{};
    }
}

void FakeToolkit::StripClear() {
    log.push_back("strip clear");
    // stripHistory is left alone, so lines cleared here can still be checked later.
    stripLines.clear();
}

void FakeToolkit::StripPrint(std::string_view line) {
    log.push_back("strip: " + std::string(line));
    stripLines.emplace_back(line);
    stripHistory.emplace_back(line);
}

void FakeToolkit::AnnounceStrip() {
    log.push_back("strip announced");
    // Stores a copy, so a later StripClear does not alter the recorded summary.
    announced.push_back(stripLines);
}

void FakeToolkit::ListClear() {
    log.push_back("list clear");
    listLines.clear();
}

LRESULT FakeToolkit::SendMessageA(WindowHandle window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (window != kListWindow) throw std::logic_error("message sent to an unknown window");
    switch (msg) {
        case LB_INITSTORAGE:
            log.push_back("init storage");
            reservedItems = static_cast<std::int64_t>(wParam);
            reservedBytes = lParam;
            return 0;
        case LB_ADDSTRING:
            // lParam carries a pointer to a NUL-terminated string; the text is copied, so the
            // caller may reuse its buffer after the call.
            listLines.emplace_back(reinterpret_cast<const char*>(lParam));
            log.push_back("add " + listLines.back());
            // The new line's zero-based index, as a list box returns it: 0 for the first line
            // added.
            return static_cast<LRESULT>(listLines.size() - 1);
        case WM_SETREDRAW:
            redrawOn = wParam != 0;
            log.push_back(redrawOn ? "redraw 1" : "redraw 0");
            return 0;
        case WM_VSCROLL:
            log.push_back(wParam == SB_BOTTOM ? "scroll bottom" : "scroll other");
            return 0;
        default:
            throw std::logic_error("unexpected list message");
    }
}

BOOL FakeToolkit::MoveWindow(WindowHandle window, int x, int y, int width, int height,
                             BOOL repaint) {
    if (window != kListWindow) throw std::logic_error("moved an unknown window");
    listRect = {x, y, width, height};
    log.push_back("move list " + std::to_string(x) + "," + std::to_string(y) + " " +
                  std::to_string(width) + "x" + std::to_string(height) +
                  (repaint ? " repaint" : ""));
    return 1;
}

void FakeToolkit::SetMenuCaption(MenuCommand command, std::string_view caption) {
    captions[command] = std::string(caption);
    log.push_back("caption " + std::string(caption));
}

void FakeToolkit::SetMenuEnabled(MenuCommand command, bool enabledFlag) {
    enabled[command] = enabledFlag;
    log.push_back(std::string(enabledFlag ? "enable " : "disable ") +
                  (command == MenuCommand::mnuFindFiles ? "mnuFindFiles" : "mnuFolderInfo"));
}

void FakeToolkit::SetMousePointer(MousePointer newPointer) {
    pointer = newPointer;
    log.push_back(newPointer == MousePointer::Hourglass ? "pointer hourglass" : "pointer default");
}

std::string FakeToolkit::InputBox(std::string_view prompt, std::string_view title,
                                  std::string_view defaultAnswer) {
    prompts.push_back({std::string(prompt), std::string(title), std::string(defaultAnswer)});
    log.push_back("prompt " + std::string(title));
    // The prompt is recorded before this, so an unanswered one still shows in prompts. The caller
    // cannot tell it from a queued empty answer.
    if (answers_.empty()) return "";
    std::string answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

void FakeToolkit::MsgBox(std::string_view text, UINT style, std::string_view title) {
    messages.push_back({std::string(text), std::string(title), style});
    log.push_back("message " + std::string(title));
}

void FakeToolkit::Beep() {
    ++beeps;
    log.push_back("beep");
}

void FakeToolkit::MoveForm(int left, int top) {
    formLeft = left;
    formTop = top;
    log.push_back("move form " + std::to_string(left) + "," + std::to_string(top));
}

void FakeToolkit::EndProgram() {
    // Sets the flag and returns to its caller. When a scripted action leads here, DoEvents throws
    // ProgramEnded after that action returns.
    ended = true;
    log.push_back("end");
}

}  // namespace halvory::testing
