// Form1 as designed: its caption, its menu commands' captions, its size and its strip, which
// every toolkit builds the window from (and the test and benchmark toolkits report).
#pragma once

#include <chrono>

namespace halvory {

inline constexpr char kFormCaption[] = "Halvory";

// An ampersand marks the next letter as the command's mnemonic: Alt+F and Alt+I from the start,
// and each command has its caption back when its run ends.
inline constexpr char kFindFilesCaption[] = "&Find File(s)...";
inline constexpr char kFolderInfoCaption[] = "Folder &Info...";
// A command's caption while its run is active: choosing it again stops the run.
inline constexpr char kStopCaption[] = "&Stop!";

// The client area and the strip's height in pixels at 96 dots per inch; they scale with the
// display's resolution. The strip is never lower than one line of its font.
inline constexpr int kClientWidth96 = 450;
inline constexpr int kClientHeight96 = 238;
inline constexpr int kStripHeight96 = 17;

// What a font measures, in pixels: a form laid out in font units grows with them.
struct FontUnits {
    int averageCharWidth = 0;
    int lineHeight = 0;
};
struct ClientSize {
    int width = 0;
    int height = 0;
    bool operator==(const ClientSize&) const = default;
};
// The window's first client size at the font it shows, where the design size holds at the
// platform's standard font: wider as the font's characters are, higher as its lines are, never
// smaller than the design; and, grown, no larger than the room the screen leaves for it, so
// that no part of the window starts off the screen.
ClientSize FirstClientSize(FontUnits font, FontUnits standardFont, ClientSize room);

// The strip's text changes every folder of a walk; it is painted at most this often, since a
// paint each change would cost the walk more than the walk itself.
inline constexpr std::chrono::milliseconds kStripRepaintInterval{50};
// The result list, likewise, while a walk adds to it: as often as a screen shows a change.
inline constexpr std::chrono::milliseconds kListRepaintInterval{100};

}  // namespace halvory
