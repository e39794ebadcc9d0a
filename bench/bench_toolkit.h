// Toolkits for the benchmark: a list-only toolkit that does nothing but store the result lines,
// and a forwarding decorator around any toolkit that answers the prompts, captures the message
// boxes and the strip, and counts and times the event pumps. A timing decorator around the file
// search goes with them.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_search.h"
#include "platform/window_toolkit.h"
#include "results/line_store.h"
#include "window/form_design.h"

namespace halvory::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

using results::LineStore;

// Writes every line, in order, one per line.
bool WriteLines(const LineStore& lines, std::FILE* out);

// A toolkit that has no window: the pump dispatches nothing, the strip and the menus are
// forgotten, and the list keeps its lines in a LineStore.
class NullToolkit final : public WindowToolkit {
public:
    const LineStore& Lines() const { return lines_; }

    void DoEvents() override {}
    void StripClear() override {}
    void StripPrint(std::string_view) override {}
    void AnnounceStrip() override {}
    void FocusResults() override {}
    void ListClear() override { lines_.Clear(); }
    std::int64_t ListCount() override { return lines_.Count(); }
    WindowHandle ListWindow() override { return kListWindow; }
    LRESULT SendMessageA(WindowHandle window, UINT msg, WPARAM, LPARAM lParam) override {
        if (window == kListWindow && msg == LB_ADDSTRING && lParam) {
            lines_.Append(reinterpret_cast<const char*>(lParam));
            return lines_.Count() - 1;
        }
        return 0;
    }
    BOOL MoveWindow(WindowHandle, int, int, int, int, BOOL) override { return 1; }
    void SetMenuCaption(MenuCommand, std::string_view) override {}
    void SetMenuEnabled(MenuCommand, bool) override {}
    void SetMousePointer(MousePointer) override {}
    std::string InputBox(std::string_view, std::string_view, std::string_view) override {
        return {};
    }
    void MsgBox(std::string_view, UINT, std::string_view) override {}
    void Beep() override {}
    void SetScaleModePixels() override {}
    int ClientWidth() override { return kClientWidth96; }
    int ClientHeight() override { return kClientHeight96; }
    int StripPixelHeight() override { return kStripHeight96; }
    int ScreenWidth() override { return 1920; }
    int ScreenHeight() override { return 1080; }
    int WindowWidth() override { return 466; }
    int WindowHeight() override { return 297; }
    void MoveForm(int, int) override {}
    void EndProgram() override {}

private:
    static constexpr WindowHandle kListWindow = 1;
    LineStore lines_;
};

// What the decorator saw during one command.
struct PumpStats {
    std::int64_t pumps = 0;
    std::int64_t foldersVisited = 0;  // "Searching " lines written
    std::int64_t linesAdded = 0;      // LB_ADDSTRING messages
    std::int64_t beeps = 0;
    // Longest time from the start of one pump (or of the command) to the start of the next
    // (or the report): how long an event can wait.
    double maxPumpGapMs = 0;
    std::string maxGapStrip;  // the strip's last line when that gap began
    double maxGapReadMs = 0;  // time spent opening searches (reading folders) in that gap
    // Longest gap less the folder reads inside it: the cost that is not the disk's.
    double maxGapBeyondReadMs = 0;
    std::string maxBeyondStrip;  // the strip's last line when that gap began
    double maxPumpMs = 0;     // longest single pump
    double pumpTotalMs = 0;   // time inside the pumps
    bool stopRequested = false;
    double stopAtMs = 0;
    double stopLatencyMs = 0;
    bool reported = false;
    double reportAtMs = 0;
    std::string summary;      // the Find Files summary line
    std::string reportText;   // the last message box
    std::string reportTitle;
    UINT reportStyle = 0;
};

// What the decorator below records of one command, and how it is told to act: the part that
// does not depend on the toolkit it wraps.
class Instrumentation {
public:
    void SetAnswer(std::string answer) { answer_ = std::move(answer); }
    // Escape (Form_KeyDown(27, 0)) is pressed inside the first pump at least ms after Start.
    void StopAfter(FormEvents& form, double ms) {
        form_ = &form;
        stopAfterMs_ = ms;
        timedPumps_ = pumpClock_ || stopAfterMs_ >= 0;
    }
    // Keeps every line added to the list, for a toolkit that cannot give them back.
    void CaptureLines(LineStore* store) { capture_ = store; }
    // Where the file search adds the time of each folder read; reset at every pump.
    double* ReadClock() { return &gapReadMs_; }
    // Times every pump and folder read, for the responsiveness figures. Off, a pump is only
    // counted, so that the run's wall time and instructions are the program's own.
    void SetPumpClock(bool on) {
        pumpClock_ = on;
        timedPumps_ = pumpClock_ || stopAfterMs_ >= 0;
    }
    bool PumpClock() const { return timedPumps_; }
    void Start();
    const PumpStats& Stats() const { return stats_; }
    double ElapsedMs() const { return Milliseconds(Clock::now() - start_); }

protected:
    // Around the wrapped toolkit's own calls.
    void CountPump() {
        if (started_) ++stats_.pumps;
    }
    Clock::time_point BeforeTimedPump();
    void AfterTimedPump(Clock::time_point start);
    void SawStripLine(std::string_view line) {
        if (!started_) return;
        if (line.starts_with("Searching ")) ++stats_.foldersVisited;
        else if (line.starts_with("Find File(s): ")) SawSummary(line);
        if (PumpClock()) lastStrip_.assign(line);
    }
    void SawLine(LPARAM text) {
        if (!started_) return;
        ++stats_.linesAdded;
        if (capture_ && text) capture_->Append(reinterpret_cast<const char*>(text));
    }
    void SawMessageBox(std::string_view text, UINT style, std::string_view title);
    void CountBeep() { ++stats_.beeps; }
    const std::string& Answer() const { return answer_; }

private:
    void SawSummary(std::string_view line);
    void Report();
    void EndGap(Clock::time_point now);

    std::string answer_;
    FormEvents* form_ = nullptr;
    double stopAfterMs_ = -1;
    LineStore* capture_ = nullptr;
    Clock::time_point start_{};
    Clock::time_point lastPumpStart_{};
    std::string lastStrip_;
    std::string gapStartStrip_;
    double gapReadMs_ = 0;
    bool started_ = false;
    bool pumpClock_ = true;
    bool timedPumps_ = true;  // the pump clock on, or a stop to press
    PumpStats stats_;
};

// Forwards every service to the toolkit it wraps, except the two modal ones: InputBox answers
// with the given text and MsgBox is captured. The wrapped toolkit is called by its own type,
// so that a toolkit of no window (NullToolkit) costs a run nothing of the decorator's but its
// counting.
template <class Inner>
class InstrumentedToolkit final : public WindowToolkit, public Instrumentation {
public:
    explicit InstrumentedToolkit(Inner& inner) : inner_(inner) {}

    void DoEvents() override {
        if (!PumpClock()) {
            CountPump();
            inner_.DoEvents();
            return;
        }
        const Clock::time_point start = BeforeTimedPump();
        inner_.DoEvents();
        AfterTimedPump(start);
    }
    void StripClear() override { inner_.StripClear(); }
    void StripPrint(std::string_view line) override {
        SawStripLine(line);
        inner_.StripPrint(line);
    }
    void AnnounceStrip() override { inner_.AnnounceStrip(); }
    void FocusResults() override { inner_.FocusResults(); }
    void ListClear() override { inner_.ListClear(); }
    std::int64_t ListCount() override { return inner_.ListCount(); }
    WindowHandle ListWindow() override { return inner_.ListWindow(); }
    LRESULT SendMessageA(WindowHandle window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == LB_ADDSTRING) SawLine(lParam);
        return inner_.SendMessageA(window, msg, wParam, lParam);
    }
    BOOL MoveWindow(WindowHandle window, int x, int y, int width, int height,
                    BOOL repaint) override {
        return inner_.MoveWindow(window, x, y, width, height, repaint);
    }
    void SetMenuCaption(MenuCommand command, std::string_view caption) override {
        inner_.SetMenuCaption(command, caption);
    }
    void SetMenuEnabled(MenuCommand command, bool enabled) override {
        inner_.SetMenuEnabled(command, enabled);
    }
    void SetMousePointer(MousePointer pointer) override { inner_.SetMousePointer(pointer); }
    std::string InputBox(std::string_view, std::string_view, std::string_view) override {
        return Answer();
    }
    void MsgBox(std::string_view text, UINT style, std::string_view title) override {
        SawMessageBox(text, style, title);
    }
    void Beep() override {
        CountBeep();
        inner_.Beep();
    }
    void SetScaleModePixels() override { inner_.SetScaleModePixels(); }
    int ClientWidth() override { return inner_.ClientWidth(); }
    int ClientHeight() override { return inner_.ClientHeight(); }
    int StripPixelHeight() override { return inner_.StripPixelHeight(); }
    int ScreenWidth() override { return inner_.ScreenWidth(); }
    int ScreenHeight() override { return inner_.ScreenHeight(); }
    int WindowWidth() override { return inner_.WindowWidth(); }
    int WindowHeight() override { return inner_.WindowHeight(); }
    void MoveForm(int left, int top) override { inner_.MoveForm(left, top); }
    void EndProgram() override { inner_.EndProgram(); }

private:
    Inner& inner_;
};

// Forwards to a file search and counts the opens, which is where each folder is read; with
// timed set, also times them.
class TimedFileSearch final : public FileSearch {
public:
    explicit TimedFileSearch(FileSearch& inner, double* readClock = nullptr)
        : inner_(inner), readClock_(readClock) {}

    bool timed = true;

    DWORD GetLogicalDrives() override { return inner_.GetLogicalDrives(); }
    SearchHandle FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) override;
    BOOL FindNextFileA(SearchHandle search, WIN32_FIND_DATA* findData) override {
        return inner_.FindNextFileA(search, findData);
    }
    // Timed too: a large folder's further batches are read here.
    std::span<const FoundEntry> FindNextEntries(SearchHandle search, bool& last) override;
    BOOL FindClose(SearchHandle search) override { return inner_.FindClose(search); }
    void EnterFolder(std::string_view name) override { inner_.EnterFolder(name); }
    void LeaveFolder() noexcept override { inner_.LeaveFolder(); }
    void EndOfWalk() noexcept override { inner_.EndOfWalk(); }
    DWORD GetLastError() override { return inner_.GetLastError(); }
    std::string DrivePathOf(std::string_view typed) override { return inner_.DrivePathOf(typed); }

    std::int64_t opens = 0;
    double maxOpenMs = 0;
    std::string maxOpenName;

private:
    FileSearch& inner_;
    double* readClock_;
};

}  // namespace halvory::bench
