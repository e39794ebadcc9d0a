#include "platform/win32/text_fit.h"

#include <windows.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace halvory::win32 {

namespace {

constexpr wchar_t kEllipsis[] = L"\u2026";

int WidthOf(HDC dc, std::wstring_view text) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &extent);
    return static_cast<int>(extent.cx);
}

bool HasWordWiderThan(HDC dc, std::wstring_view line, int width) {
    if (WidthOf(dc, line) <= width) return false;
    for (size_t start = 0; start < line.size();) {
        const size_t end = std::min(line.find(L' ', start), line.size());
        if (WidthOf(dc, line.substr(start, end - start)) > width) return true;
        start = end + 1;
    }
    return false;
}

// The text's lines, each with a word wider than width broken into pieces no wider.
std::vector<std::wstring> BrokenLines(HDC dc, const std::wstring& text, int width) {
    std::vector<std::wstring> lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        // A line whose words all fit is left whole, for the window to wrap at its spaces.
        if (!HasWordWiderThan(dc, line, width)) {
            lines.emplace_back(line);
            start = end + 1;
            continue;
        }
        do {
            INT fit = 0;
            SIZE extent{};
            GetTextExtentExPointW(dc, line.data(), static_cast<int>(line.size()), width, &fit,
                                  nullptr, &extent);
            size_t take = std::clamp<size_t>(static_cast<size_t>(fit), 1, line.size());
            if (take < line.size()) {
                // A path reads best broken after one of its folders.
                const size_t gentle = line.substr(0, take).find_last_of(L"\\ ");
                if (gentle != std::wstring_view::npos && gentle + 1 >= take * 3 / 4) {
                    take = gentle + 1;
                }
            }
            lines.emplace_back(line.substr(0, take));
            line.remove_prefix(take);
        } while (!line.empty());
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::wstring FittedText(void* context, const std::wstring& text, int width, int height,
                        std::size_t mostUnits) {
    const auto dc = static_cast<HDC>(context);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    std::vector<std::wstring> lines =
        BrokenLines(dc, text, std::max<int>(width, 4 * std::max<int>(1, metrics.tmMaxCharWidth)));
    size_t most = static_cast<size_t>(std::max<int>(3, height / std::max<int>(1, metrics.tmHeight)));
    if (mostUnits > 0) {
        size_t longest = 1;
        for (const std::wstring& line : lines) longest = std::max(longest, line.size() + 2);
        most = std::min(most, std::max<size_t>(3, mostUnits / longest));
    }
    if (lines.size() > most) {
        const size_t tail = (most - 1) / 2, head = most - 1 - tail;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(head),
                    lines.end() - static_cast<std::ptrdiff_t>(tail));
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(head), kEllipsis);
    }
    std::wstring fitted;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) fitted += L"\r\n";
        fitted += lines[i];
    }
    return fitted;
}

}  // namespace halvory::win32
