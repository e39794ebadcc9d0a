// Runs one command of the main window (Find Files or Folder Info) on a drive table given on
// the command line, with the prompt answered by this program, on the real Qt toolkit or on a
// toolkit that only stores the list, and prints what it took as one line of key=value figures.
//
//   halvory-bench find  --drive C=DIR --pattern PAT [--toolkit qt|null] [--print FILE]
//   halvory-bench count --drive C=DIR --path 'C:\SUB\' [--toolkit qt|null]
//   common: [--pump-figures] [--stop-after-ms N] [--display] [--drive L=DIR ...]
//
// wall_ms is the command's own time: the pumps are only counted. --pump-figures times every
// pump and folder read for the responsiveness figures (max_pump_gap_ms and the rest), which
// costs the run some time of its own; --stop-after-ms implies it.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_toolkit.h"
#include "platform/form_handler_call.h"
#include "platform/posix/drive_table.h"
#include "platform/posix/posix_file_search.h"
#include "window/form1.h"

#ifdef HALVORY_BENCH_QT
#include <QApplication>

#include "platform/qt/qt_toolkit.h"
#endif

namespace halvory::bench {
namespace {

struct Options {
    std::string command;  // find | count
    posix::DriveTable drives;
    bool anyDrive = false;
    std::string pattern;
    std::string path;
    std::string toolkit = "null";
    std::string printFile;
    double stopAfterMs = -1;
    bool display = false;
    bool pumpFigures = false;
};

[[noreturn]] void Usage(const char* problem) {
    std::fprintf(stderr,
                 "halvory-bench: %s\n"
                 "usage: halvory-bench find --drive C=DIR --pattern PAT [--toolkit qt|null] "
                 "[--print FILE] [--pump-figures] [--stop-after-ms N] [--display]\n"
                 "       halvory-bench count --drive C=DIR --path 'C:\\SUB\\' "
                 "[--toolkit qt|null] [--pump-figures] [--stop-after-ms N] [--display]\n",
                 problem);
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options options;
    if (argc < 2) Usage("no command");
    options.command = argv[1];
    if (options.command != "find" && options.command != "count") Usage("unknown command");
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--drive") {
            const auto assignment = posix::DriveTable::ParseAssignment(value());
            if (!assignment) Usage("--drive takes L=DIR");
            options.drives.Assign(assignment->first, assignment->second);
            options.anyDrive = true;
        } else if (arg == "--pattern") {
            options.pattern = value();
        } else if (arg == "--path") {
            options.path = value();
        } else if (arg == "--toolkit") {
            options.toolkit = value();
            if (options.toolkit != "qt" && options.toolkit != "null") Usage("--toolkit qt|null");
        } else if (arg == "--print") {
            options.printFile = value();
        } else if (arg == "--stop-after-ms") {
            options.stopAfterMs = std::atof(value().c_str());
        } else if (arg == "--pump-figures") {
            options.pumpFigures = true;
        } else if (arg == "--display") {
            options.display = true;
        } else {
            Usage(("unknown option " + arg).c_str());
        }
    }
    if (!options.anyDrive) Usage("no --drive");
    if (options.command == "find" && options.pattern.empty()) Usage("find needs --pattern");
    if (options.command == "count" && options.path.empty()) Usage("count needs --path");
    return options;
}

// A value as one token: bare when it is plain, else between double quotes with \", \\, \t,
// \r and \n escaped.
std::string Token(const std::string& text) {
    bool plain = !text.empty();
    for (unsigned char c : text) {
        if (c <= ' ' || c == '"' || c == '\\' || c == '=' || c == 0x7F) plain = false;
    }
    if (plain) return text;
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

std::string Fixed(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

long CurrentRssKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct RunFigures {
    PumpStats stats;
    double wallMs = 0;
    std::int64_t results = 0;
    std::int64_t folders = 0, files = 0;
    long rssStartKb = 0;
    double userMs = 0, sysMs = 0;
};

// The process's own high-water mark of resident memory. getrusage's ru_maxrss would also carry
// the mark of whatever ran in this process before exec (a Python parent, for one).
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

double CpuMs(const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; }

// Chooses the command as the menu would, once, and measures it.
RunFigures RunCommand(const Options& options, Form1& form, Instrumentation& instrumented,
                      WindowToolkit& inner) {
    RunFigures figures;
    instrumented.SetAnswer(options.command == "find" ? options.pattern : options.path);
    if (options.stopAfterMs >= 0) instrumented.StopAfter(form, options.stopAfterMs);
    instrumented.SetPumpClock(options.pumpFigures);
    figures.rssStartKb = CurrentRssKb();
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    instrumented.Start();
    // As a toolkit calls a handler: a failed command stops with its message box.
    CallFormHandler(form, [&] {
        if (options.command == "find") form.mnuFindFiles_Click();
        else form.mnuFolderInfo_Click();
    });
    figures.wallMs = instrumented.ElapsedMs();
    getrusage(RUSAGE_SELF, &after);
    figures.userMs = CpuMs(after.ru_utime) - CpuMs(before.ru_utime);
    figures.sysMs = CpuMs(after.ru_stime) - CpuMs(before.ru_stime);
    figures.stats = instrumented.Stats();
    figures.results = inner.ListCount();
    figures.folders = form.State().FolderCount;
    figures.files = form.State().FileCount;
    return figures;
}

int Report(const Options& options, const RunFigures& run, const TimedFileSearch& timed,
           const LineStore* listStore, const char* printSource) {
    const PumpStats& s = run.stats;
    std::ostringstream line;
    line << "command=" << options.command << " toolkit=" << options.toolkit;
    if (options.command == "find") {
        line << " pattern=" << Token(options.pattern) << " results=" << run.results;
    } else {
        line << " path=" << Token(options.path) << " folders=" << run.folders
             << " files=" << run.files;
    }
    line << " folders_visited=" << s.foldersVisited << " pumps=" << s.pumps
         << " wall_ms=" << Fixed(run.wallMs) << " user_ms=" << Fixed(run.userMs)
         << " sys_ms=" << Fixed(run.sysMs);
    if (timed.timed) {
        line << " opens=" << timed.opens << " pump_total_ms=" << Fixed(s.pumpTotalMs)
             << " max_pump_ms=" << Fixed(s.maxPumpMs)
             << " max_pump_gap_ms=" << Fixed(s.maxPumpGapMs)
             << " max_gap_read_ms=" << Fixed(s.maxGapReadMs)
             << " max_gap_beyond_read_ms=" << Fixed(s.maxGapBeyondReadMs)
             << " max_beyond_at=" << Token(s.maxBeyondStrip)
             << " max_gap_at=" << Token(s.maxGapStrip)
             << " max_open_ms=" << Fixed(timed.maxOpenMs)
             << " max_open_at=" << Token(timed.maxOpenName);
    }
    if (s.stopRequested) {
        line << " stop_at_ms=" << Fixed(s.stopAtMs)
             << " stop_latency_ms=" << Fixed(s.reported ? s.stopLatencyMs : -1);
    }
    line << " rss_start_kb=" << run.rssStartKb << " peak_rss_kb=" << PeakRssKb();
    if (listStore && !std::strcmp(printSource, "list")) {
        line << " list_lines=" << listStore->Count() << " list_line_bytes=" << listStore->LineBytes()
             << " list_bytes=" << listStore->AllocatedBytes();
    }
    if (!options.printFile.empty()) line << " print_source=" << printSource;
    if (options.command == "find") {
        line << " beeps=" << s.beeps << " summary=" << Token(s.summary);
        // A run that a message box ended (a failed search) says so.
        if (!s.reportText.empty()) line << " report=" << Token(s.reportText);
    } else {
        line << " report_title=" << Token(s.reportTitle) << " report=" << Token(s.reportText);
    }
    std::printf("%s\n", line.str().c_str());
    std::fflush(stdout);
    return s.reported ? 0 : 1;
}

bool PrintLines(const Options& options, const LineStore& lines) {
    if (options.printFile.empty()) return true;
    std::FILE* out = std::fopen(options.printFile.c_str(), "w");
    if (!out) {
        std::perror(options.printFile.c_str());
        return false;
    }
    const bool ok = WriteLines(lines, out);
    return std::fclose(out) == 0 && ok;
}

// The search the window is given: through the timing layer only when its figures are asked
// for, so that a plain run (and its instruction count) has nothing of the benchmark's between
// the walk and the search.
FileSearch& Searched(TimedFileSearch& timed, FileSearch& plain) {
    return timed.timed ? static_cast<FileSearch&>(timed) : plain;
}

int RunNull(const Options& options) {
    posix::PosixFileSearch posixSearch(options.drives);
    NullToolkit null;
    InstrumentedToolkit instrumented(null);
    TimedFileSearch files(posixSearch, instrumented.ReadClock());
    files.timed = options.pumpFigures || options.stopAfterMs >= 0;
    Form1 form(Searched(files, posixSearch), instrumented);
    form.Form_Load();
    form.Form_Resize();
    const RunFigures run = RunCommand(options, form, instrumented, null);
    const int status = Report(options, run, files, &null.Lines(), "list");
    if (!PrintLines(options, null.Lines())) return 1;
    return status;
}

#ifdef HALVORY_BENCH_QT
int RunQt(const Options& options, int argc, char** argv) {
    if (!options.display) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    (void)argc;
    QApplication app(qtArgc, qtArgv);

    posix::PosixFileSearch posixSearch(options.drives);
    qt::QtToolkit qtToolkit;
    InstrumentedToolkit instrumented(qtToolkit);
    TimedFileSearch files(posixSearch, instrumented.ReadClock());
    files.timed = options.pumpFigures || options.stopAfterMs >= 0;
    // The Qt list gives no lines back: keep a copy only when they are to be printed.
    LineStore captured;
    if (!options.printFile.empty()) instrumented.CaptureLines(&captured);
    Form1 form(Searched(files, posixSearch), instrumented);
    qtToolkit.Show(form);
    QApplication::processEvents();
    const RunFigures run = RunCommand(options, form, instrumented, qtToolkit);
    const int status = Report(options, run, files, &captured, "captured");
    if (!PrintLines(options, captured)) return 1;
    return status;
}
#endif

}  // namespace
}  // namespace halvory::bench

int main(int argc, char** argv) {
    using namespace halvory::bench;
    const Options options = Parse(argc, argv);
    if (options.toolkit == "qt") {
#ifdef HALVORY_BENCH_QT
        return RunQt(options, argc, argv);
#else
        Usage("this build has no Qt toolkit");
#endif
    }
    return RunNull(options);
}
