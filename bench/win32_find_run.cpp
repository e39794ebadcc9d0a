// A Find Files run of the real program on Windows, timed: the real form, the real window and
// kernel32's search, with the prompt answered by this program and the window shown or
// minimised while it runs. Prints one line of key=value figures: the command's own time (from
// its start to its summary), the pumps, the longest gap between two pumps and the rows.
// Usage: win32-find-run PATTERN [visible|minimised] ; under Wine on a display.
// Our headers come before windows.h, whose macros would otherwise rewrite the names they declare.
#include "bench/bench_toolkit.h"
#include "platform/win32/win32_file_search.h"
#include "platform/win32/win32_toolkit.h"
#include "window/form1.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using halvory::bench::Instrumentation;
using halvory::bench::InstrumentedToolkit;
using halvory::bench::TimedFileSearch;

// The form as the program has it, with the one command started once the window is up.
class TimedRun final : public halvory::FormEvents {
public:
    TimedRun(halvory::Form1& form, Instrumentation& instrumented,
             halvory::win32::Win32Toolkit& toolkit, bool minimised)
        : form_(form), instrumented_(instrumented), toolkit_(toolkit), minimised_(minimised) {}

    void Form_Load() override {
        form_.Form_Load();
        // As a menu command is chosen, once the window is up and its loop runs.
        PostMessageA(Main(), WM_COMMAND, 1, 0);
    }
    void Form_Resize() override { form_.Form_Resize(); }
    void Form_KeyDown(int key, int shift) override { form_.Form_KeyDown(key, shift); }
    void Form_Unload(int& cancel) override { form_.Form_Unload(cancel); }
    void mnuFolderInfo_Click() override { form_.mnuFolderInfo_Click(); }
    void Form_HandlerFailed(std::string_view reason) override {
        form_.Form_HandlerFailed(reason);
    }

    void mnuFindFiles_Click() override {
        if (minimised_) ShowWindow(Main(), SW_MINIMIZE);
        // The window settles (shown, or minimised) before the clock starts.
        const DWORD settle = GetTickCount() + 500;
        while (GetTickCount() < settle) {
            toolkit_.DoEvents();
            Sleep(10);
        }
        instrumented_.Start();
        form_.mnuFindFiles_Click();
        const double wallMs = instrumented_.ElapsedMs();
        const halvory::bench::PumpStats& s = instrumented_.Stats();
        std::printf(
            "window=%s results=%lld folders_visited=%lld pumps=%lld wall_ms=%.1f "
            "report_ms=%.1f max_pump_gap_ms=%.2f max_gap_read_ms=%.2f "
            "max_gap_beyond_read_ms=%.2f max_pump_ms=%.2f pump_total_ms=%.1f summary=%s\n",
            minimised_ ? "minimised" : "visible", static_cast<long long>(toolkit_.ListCount()),
            static_cast<long long>(s.foldersVisited), static_cast<long long>(s.pumps), wallMs,
            s.reportAtMs, s.maxPumpGapMs, s.maxGapReadMs, s.maxGapBeyondReadMs, s.maxPumpMs,
            s.pumpTotalMs, s.summary.c_str());
        std::fflush(stdout);
        toolkit_.EndProgram();
    }

private:
    HWND Main() const { return GetParent(reinterpret_cast<HWND>(toolkit_.ListWindow())); }

    halvory::Form1& form_;
    Instrumentation& instrumented_;
    halvory::win32::Win32Toolkit& toolkit_;
    bool minimised_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc > 2 && std::strcmp(argv[2], "visible") != 0 &&
                     std::strcmp(argv[2], "minimised") != 0)) {
        std::fprintf(stderr, "usage: win32-find-run PATTERN [visible|minimised]\n");
        return 2;
    }
    const bool minimised = argc > 2 && std::strcmp(argv[2], "minimised") == 0;
    halvory::win32::Win32FileSearch search;
    halvory::win32::Win32Toolkit toolkit;
    InstrumentedToolkit instrumented(toolkit);
    instrumented.SetAnswer(argv[1]);
    TimedFileSearch files(search, instrumented.ReadClock());
    halvory::Form1 form(files, instrumented);
    TimedRun run(form, instrumented, toolkit, minimised);
    return toolkit.Run(run);
}
