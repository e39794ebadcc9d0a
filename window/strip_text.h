// A strip line as shown in the strip's width: a run's summary loses the middle of its pattern,
// never the count before it; a folder being searched the middle of its path, never its drive
// or its last folder; any other line its middle.
#pragma once

#include <string>
#include <string_view>

#include "results/text_elision.h"

namespace halvory {

std::string ShownStripLine(std::string_view line, int width, const results::MeasureText& measure,
                           const results::PlaceCharacters& place = {});

}  // namespace halvory
