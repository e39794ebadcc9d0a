// The window's first size: the design size at the standard font, grown with a larger font as a
// form laid out in font units grows, and held inside the room the screen leaves.
#include <gtest/gtest.h>

#include "window/form_design.h"

namespace halvory::testing {
namespace {

TEST(FirstClientSize, GrowsWithTheFontWithinTheScreen) {
    const FontUnits standard{6, 16};
    const ClientSize wide{4000, 3000};
    const struct {
        const char* what;
        FontUnits font;
        ClientSize room, expected;
    } cases[] = {
        {"the standard font", standard, wide, {450, 238}},
        {"a smaller font keeps the design", {5, 13}, wide, {450, 238}},
        {"twice the font, twice the size", {12, 32}, wide, {900, 476}},
        {"wider characters only", {9, 16}, wide, {675, 238}},
        {"rounded to the nearest pixel", {7, 17}, wide, {525, 253}},
        {"held inside the room", {24, 64}, {1240, 700}, {1240, 700}},
        {"a screen smaller than the design keeps the design", standard, {300, 200}, {450, 238}},
        {"a font unit of zero is read as the standard", {0, 0}, wide, {450, 238}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstClientSize(c.font, standard, c.room), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace halvory::testing
