/*
 * Scales the design's width and height separately, each by its own font ratio, then bounds each
 * result.
 */
#include "window/form_design.h"

#include <algorithm>

namespace halvory {

namespace {
int Scaled(int design, int unit, int standardUnit) {
    // This also keeps a zero standard unit from reaching the division. A design of 450 at 8
    // against 7 gives 3603 / 7, so 514.
    if (unit <= standardUnit || standardUnit <= 0) return design;
    // Rounded to the nearest pixel, in integers: no unit is ever fractional.
    return static_cast<int>((static_cast<long long>(design) * unit + standardUnit / 2) /
                            standardUnit);
}
}  // namespace

ClientSize FirstClientSize(FontUnits font, FontUnits standardFont, ClientSize room) {
    const int width = Scaled(kClientWidth96, font.averageCharWidth, standardFont.averageCharWidth);
    const int height = Scaled(kClientHeight96, font.lineHeight, standardFont.lineHeight);
    // The design size is applied last, so it wins over a smaller room: a room 400 wide still gives
    // 450.
    return {std::max(kClientWidth96, std::min(width, room.width)),
            std::max(kClientHeight96, std::min(height, room.height))};
}

}  // namespace halvory
