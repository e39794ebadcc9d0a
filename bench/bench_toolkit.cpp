/*
 * Measures one command: its event pumps, the gaps between them and its folder reads. Start opens
 * the first gap; each timed pump, and a report when pumps are timed, closes the current gap and
 * opens the next. TimedFileSearch adds its read times to gapReadMs_ through the pointer from
 * ReadClock, which lets EndGap separate reading from the rest of a gap.
 */
#include "bench/bench_toolkit.h"

#include <algorithm>
#include <cstring>

namespace halvory::bench {

bool WriteLines(const LineStore& lines, std::FILE* out) {
    for (std::int64_t i = 0; i < lines.Count(); ++i) {
        const std::string_view line = lines.Line(i);
        if (std::fwrite(line.data(), 1, line.size(), out) != line.size() ||
            std::fputc('\n', out) == EOF) {
            return false;
        }
    }
    return true;
}

void Instrumentation::Start() {
    stats_ = PumpStats{};
    start_ = Clock::now();
    lastPumpStart_ = start_;
    gapStartStrip_.clear();
    gapReadMs_ = 0;
    started_ = true;
}

// The two maxima can come from different gaps: 50 ms with 45 of reading, then 30 ms with 2, leaves
// maxPumpGapMs at 50 and maxGapBeyondReadMs at 28.
void Instrumentation::EndGap(Clock::time_point now) {
    const double gap = Milliseconds(now - lastPumpStart_);
    if (gap > stats_.maxPumpGapMs) {
        stats_.maxPumpGapMs = gap;
        stats_.maxGapStrip = gapStartStrip_;
        stats_.maxGapReadMs = gapReadMs_;
    }
    if (gap - gapReadMs_ > stats_.maxGapBeyondReadMs) {
        stats_.maxGapBeyondReadMs = gap - gapReadMs_;
        stats_.maxBeyondStrip = gapStartStrip_;
    }
    lastPumpStart_ = now;
    gapStartStrip_ = lastStrip_;
    gapReadMs_ = 0;
}

Clock::time_point Instrumentation::BeforeTimedPump() {
    const Clock::time_point now = Clock::now();
    if (started_) {
        ++stats_.pumps;
        EndGap(now);
        if (form_ && !stats_.stopRequested && stopAfterMs_ >= 0 &&
            Milliseconds(now - start_) >= stopAfterMs_) {
            // Set before the handler runs, so that a pump nested in it, or a later one, does not
            // press Escape again.
            stats_.stopRequested = true;
            stats_.stopAtMs = Milliseconds(now - start_);
            form_->Form_KeyDown(vbKeyEscape, 0);
        }
    }
    // This time precedes the key press, so AfterTimedPump counts the handler's work as part of the
    // pump.
    return now;
}

void Instrumentation::AfterTimedPump(Clock::time_point start) {
    if (!started_) return;
    const double spent = Milliseconds(Clock::now() - start);
    stats_.pumpTotalMs += spent;
    stats_.maxPumpMs = std::max(stats_.maxPumpMs, spent);
}

void Instrumentation::SawSummary(std::string_view line) {
    stats_.summary.assign(line);
    Report();
}

void Instrumentation::SawMessageBox(std::string_view text, UINT style, std::string_view title) {
    stats_.reportText.assign(text);
    stats_.reportTitle.assign(title);
    stats_.reportStyle = style;
    if (started_) Report();
}

// A later report overwrites an earlier one: a message box after the summary moves both reportAtMs
// and the stop latency.
void Instrumentation::Report() {
    const Clock::time_point now = Clock::now();
    stats_.reported = true;
    stats_.reportAtMs = Milliseconds(now - start_);
    if (PumpClock()) EndGap(now);
    if (stats_.stopRequested) stats_.stopLatencyMs = stats_.reportAtMs - stats_.stopAtMs;
}

SearchHandle TimedFileSearch::FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) {
    ++opens;
    if (!timed) return inner_.FindFirstFileA(fileName, findData);
    const Clock::time_point start = Clock::now();
    const SearchHandle handle = inner_.FindFirstFileA(fileName, findData);
    const double spent = Milliseconds(Clock::now() - start);
    if (readClock_) *readClock_ += spent;
    if (spent > maxOpenMs) {
        maxOpenMs = spent;
        maxOpenName = fileName ? fileName : "";
    }
    return handle;
}

}  // namespace halvory::bench

namespace halvory::bench {

std::span<const FoundEntry> TimedFileSearch::FindNextEntries(SearchHandle search, bool& last) {
    if (!timed) return inner_.FindNextEntries(search, last);
    const Clock::time_point start = Clock::now();
    const std::span<const FoundEntry> entries = inner_.FindNextEntries(search, last);
    // Adds to the gap's read time only; opens, maxOpenMs and maxOpenName cover FindFirstFileA
    // alone.
    if (readClock_) *readClock_ += Milliseconds(Clock::now() - start);
    return entries;
}

}  // namespace halvory::bench
