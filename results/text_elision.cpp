#include "results/text_elision.h"

#include <algorithm>
#include <vector>

namespace halvory::results {

namespace {

// Where each character of the span starts, and the span's end: a byte that continues a UTF-8
// sequence never starts one, so a cut never splits a character (bytes that are no UTF-8 are
// characters of their own).
std::vector<std::size_t> CharacterStarts(std::string_view text, std::size_t begin,
                                         std::size_t end) {
    std::vector<std::size_t> starts;
    for (std::size_t i = begin; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80 || i == begin) starts.push_back(i);
    }
    starts.push_back(end);
    return starts;
}

// How many of the span's characters are kept: the first half of them and the last.
struct Kept {
    std::size_t front, back;
};
Kept KeptParts(std::size_t kept) {
    const std::size_t front = (kept + 1) / 2;
    return {front, kept - front};
}

// The text keeping `kept` characters of the span.
std::string Keeping(std::string_view text, const std::vector<std::size_t>& starts,
                    std::size_t kept) {
    const std::size_t characters = starts.size() - 1;
    const auto [front, back] = KeptParts(kept);
    std::string shown(text.substr(0, starts[front]));
    shown += kEllipsis;
    shown += text.substr(starts[characters - back]);
    return shown;
}

// The most characters kept, of at most `most`, for which fits holds: fewer kept is never
// wider, and where none fits, none is kept. The search starts at guess, which is nearly always
// right or next to it, and widens from there.
template <typename Fits>
std::size_t MostKept(std::size_t most, std::size_t guess, const Fits& fits) {
    std::size_t low = 0, high = most;
    guess = std::min(guess, high);
    if (guess == 0 || fits(guess)) {
        // Below the guess every count fits (or, from 0, none may: 0 is the answer then).
        low = guess;
        for (std::size_t step = 1; low < high; step *= 2) {
            const std::size_t probe = std::min(high, low + step);
            if (!fits(probe)) {
                high = probe - 1;
                break;
            }
            low = probe;
        }
    } else {
        high = guess - 1;
        for (std::size_t step = 0; low < high; step = step == 0 ? 1 : 2 * step) {
            // Low itself is never measured: it fits, or it is 0.
            if (high <= low + step) break;
            const std::size_t probe = high - step;
            if (fits(probe)) {
                low = probe;
                break;
            }
            high = probe - 1;
        }
    }
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

}  // namespace

std::string ElideSpan(std::string_view text, std::size_t begin, std::size_t end, int width,
                      const MeasureText& measure, const PlaceCharacters& place) {
    if (end > text.size()) end = text.size();
    if (begin >= end) return std::string(text);
    const std::vector<std::size_t> starts = CharacterStarts(text, begin, end);
    const std::size_t characters = starts.size() - 1;
    const auto fits = [&](std::size_t kept) {
        return measure(Keeping(text, starts, kept)) <= width;
    };
    // Each measure lays out a text. With the characters' places, a count's width is told
    // without one: the whole text's less the places of the characters left out, and the
    // ellipsis. The count found is measured; where it does not fit, the search goes on below.
    if (place) {
        std::vector<std::size_t> offsets(starts);
        offsets.push_back(text.size());
        std::vector<int> x(offsets.size());
        if (place(text, offsets, x)) {
            // A text its places show to be far wider than width, more than they can be off by,
            // is not measured whole.
            const int placed = x.back();
            const int whole = placed - width > placed / 16 + 2 ? placed : measure(text);
            if (whole <= width) return std::string(text);
            const int ellipsis = measure(kEllipsis);
            const auto placedFits = [&](std::size_t kept) {
                const auto [front, back] = KeptParts(kept);
                return static_cast<long long>(x[front]) + ellipsis + whole -
                           x[characters - back] <=
                       width;
            };
            const std::size_t kept = MostKept(characters - 1, characters - 1, placedFits);
            if (kept == 0 || fits(kept)) return Keeping(text, starts, kept);
            return Keeping(text, starts, MostKept(kept - 1, kept - 1, fits));
        }
    }
    const int whole = measure(text);
    if (whole <= width) return std::string(text);
    // Without them, the search starts where the text's average character puts the answer (the
    // bytes outside the span taken as characters, the ellipsis as one).
    const long long outside = static_cast<long long>(text.size() - (end - begin));
    // (A text of no width is wider than a width below 0: nothing is kept then.)
    const long long average =
        whole <= 0 ? 0
                   : static_cast<long long>(width) *
                             (outside + static_cast<long long>(characters)) / whole -
                         outside - 1;
    const std::size_t guess = static_cast<std::size_t>(
        std::clamp<long long>(average, 0, static_cast<long long>(characters - 1)));
    return Keeping(text, starts, MostKept(characters - 1, guess, fits));
}

std::string ElidePath(std::string_view text, std::size_t foldersBegin, std::size_t lastSeparator,
                      std::size_t lastEnd, int width, const MeasureText& measure,
                      const PlaceCharacters& place) {
    std::string shown;
    std::size_t lastBegin = lastSeparator + 1;
    std::size_t end = lastEnd;
    if (foldersBegin < lastSeparator) {
        shown = ElideSpan(text, foldersBegin, lastSeparator, width, measure, place);
        std::string foldersGone(text.substr(0, foldersBegin));
        foldersGone += kEllipsis;
        foldersGone += text.substr(lastSeparator);
        // Some of the folders stay, or none had to go, or the last part fits beside the
        // ellipsis: done.
        if (shown != foldersGone || measure(shown) <= width) return shown;
        const std::size_t shift = foldersGone.size() - text.size();
        lastBegin += shift;
        end += shift;
    } else {
        shown = std::string(text);
    }
    // The last part alone is too wide: its middle gives way too, its extension stays.
    std::size_t stemEnd = end;
    const std::size_t dot = std::string_view(shown).substr(lastBegin, end - lastBegin).rfind('.');
    if (dot != std::string_view::npos && dot > 0) stemEnd = lastBegin + dot;
    return ElideSpan(shown, lastBegin, stemEnd, width, measure, place);
}

std::string ElidedRow(std::string_view line, int width, const MeasureText& measure,
                      const PlaceCharacters& place) {
    const std::size_t root = line.size() >= 3 && line[1] == ':' && line[2] == '\\' ? 3 : 0;
    const std::size_t lastSeparator = line.rfind('\\');
    if (lastSeparator == std::string_view::npos || lastSeparator + 1 < root) {
        return std::string(line);
    }
    return ElidePath(line, root, lastSeparator, line.size(), width, measure, place);
}

}  // namespace halvory::results
