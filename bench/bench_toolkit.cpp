#include "bench/bench_toolkit.h"

#include <algorithm>
#include <cstring>

namespace halvory::bench {

void LineStore::Append(std::string_view line) {
    const std::size_t need = line.size() + 1;
    if (chunks_.empty() || chunks_.back().size - used_ < need) {
        const std::size_t size = std::max(kChunkBytes, need);
        chunks_.push_back({std::make_unique_for_overwrite<char[]>(size), size});
        used_ = 0;
    }
    const std::size_t block = static_cast<std::size_t>(count_) / kIndexBlock;
    if (block == index_.size()) index_.push_back(std::make_unique_for_overwrite<std::uint64_t[]>(kIndexBlock));

    Chunk& chunk = chunks_.back();
    std::memcpy(chunk.bytes.get() + used_, line.data(), line.size());
    chunk.bytes[used_ + line.size()] = '\0';
    index_[block][static_cast<std::size_t>(count_) % kIndexBlock] =
        (static_cast<std::uint64_t>(chunks_.size() - 1) << 32) | used_;
    used_ += need;
    ++count_;
    lineBytes_ += static_cast<std::int64_t>(line.size());
}

void LineStore::Clear() {
    chunks_.clear();
    chunks_.shrink_to_fit();
    index_.clear();
    index_.shrink_to_fit();
    used_ = 0;
    count_ = 0;
    lineBytes_ = 0;
}

const char* LineStore::Line(std::int64_t i) const {
    const std::uint64_t where =
        index_[static_cast<std::size_t>(i) / kIndexBlock][static_cast<std::size_t>(i) % kIndexBlock];
    return chunks_[where >> 32].bytes.get() + (where & 0xFFFFFFFFu);
}

std::int64_t LineStore::AllocatedBytes() const {
    std::int64_t bytes = 0;
    for (const Chunk& chunk : chunks_) bytes += static_cast<std::int64_t>(chunk.size);
    bytes += static_cast<std::int64_t>(index_.size() * kIndexBlock * sizeof(std::uint64_t));
    bytes += static_cast<std::int64_t>(chunks_.capacity() * sizeof(Chunk));
    bytes += static_cast<std::int64_t>(index_.capacity() * sizeof(index_[0]));
    return bytes;
}

bool LineStore::WriteTo(std::FILE* out) const {
    for (std::int64_t i = 0; i < count_; ++i) {
        const char* line = Line(i);
        if (std::fputs(line, out) == EOF || std::fputc('\n', out) == EOF) return false;
    }
    return true;
}

LRESULT NullToolkit::SendMessageA(WindowHandle window, UINT msg, WPARAM, LPARAM lParam) {
    if (window == kListWindow && msg == LB_ADDSTRING && lParam) {
        lines_.Append(reinterpret_cast<const char*>(lParam));
        return lines_.Count() - 1;
    }
    return 0;
}

void InstrumentedToolkit::Start() {
    stats_ = PumpStats{};
    start_ = Clock::now();
    lastPumpStart_ = start_;
    gapStartStrip_.clear();
    gapReadMs_ = 0;
    started_ = true;
}

void InstrumentedToolkit::EndGap(Clock::time_point now) {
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

void InstrumentedToolkit::DoEvents() {
    const Clock::time_point now = Clock::now();
    if (started_) {
        ++stats_.pumps;
        EndGap(now);
        if (form_ && !stats_.stopRequested && stopAfterMs_ >= 0 &&
            Milliseconds(now - start_) >= stopAfterMs_) {
            stats_.stopRequested = true;
            stats_.stopAtMs = Milliseconds(now - start_);
            form_->Form_KeyDown(vbKeyEscape, 0);
        }
    }
    inner_.DoEvents();
    if (started_) {
        const double spent = Milliseconds(Clock::now() - now);
        stats_.pumpTotalMs += spent;
        stats_.maxPumpMs = std::max(stats_.maxPumpMs, spent);
    }
}

void InstrumentedToolkit::StripPrint(std::string_view line) {
    if (started_) {
        if (line.starts_with("Searching ")) ++stats_.foldersVisited;
        if (line.starts_with("Find File(s): ")) {
            stats_.summary.assign(line);
            Report();
        }
        lastStrip_.assign(line);
    }
    inner_.StripPrint(line);
}

LRESULT InstrumentedToolkit::SendMessageA(WindowHandle window, UINT msg, WPARAM wParam,
                                          LPARAM lParam) {
    if (msg == LB_ADDSTRING && started_) {
        ++stats_.linesAdded;
        if (capture_ && lParam) capture_->Append(reinterpret_cast<const char*>(lParam));
    }
    return inner_.SendMessageA(window, msg, wParam, lParam);
}

void InstrumentedToolkit::MsgBox(std::string_view text, UINT style, std::string_view title) {
    stats_.reportText.assign(text);
    stats_.reportTitle.assign(title);
    stats_.reportStyle = style;
    if (started_) Report();
}

void InstrumentedToolkit::Report() {
    const Clock::time_point now = Clock::now();
    stats_.reported = true;
    stats_.reportAtMs = Milliseconds(now - start_);
    EndGap(now);
    if (stats_.stopRequested) stats_.stopLatencyMs = stats_.reportAtMs - stats_.stopAtMs;
}

SearchHandle TimedFileSearch::FindFirstFileA(const char* fileName, WIN32_FIND_DATA* findData) {
    const Clock::time_point start = Clock::now();
    const SearchHandle handle = inner_.FindFirstFileA(fileName, findData);
    const double spent = Milliseconds(Clock::now() - start);
    ++opens;
    if (readClock_) *readClock_ += spent;
    if (spent > maxOpenMs) {
        maxOpenMs = spent;
        maxOpenName = fileName ? fileName : "";
    }
    return handle;
}

}  // namespace halvory::bench
