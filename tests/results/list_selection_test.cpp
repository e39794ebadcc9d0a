/*
 * Drives a result list's selection through tables of gestures written as words and compares what
 * comes out. Gesture turns a phrase such as "ctrl+shift+click 7" into one call on a ListSelection;
 * after a case's gestures, RangesText renders the selected ranges so that they, the current row
 * and the anchor can be held against the table. Further tests look at the GestureEffect a gesture
 * returns, at a view scrolled away from row 0 and at a list of no rows. Each table case starts
 * from a new ListSelection, so its gestures build only on one another and their order matters.
 */
#include "results/list_selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace halvory::results {
namespace {

// The selection as "first-last" ranges: "2-4,7".
std::string RangesText(const RowSelection& selection) {
    std::string text;
    // A range's end is one past its last row: first 2 and end 5 print as "2-4", first 7 and end 8
    // as "7". With nothing selected the loop adds nothing, which is the "" in the tables.
    for (const RowSelection::Range& range : selection.Ranges()) {
        if (!text.empty()) text += ',';
        text += std::to_string(range.first);
        if (range.end - range.first > 1) text += '-' + std::to_string(range.end - 1);
    }
    return text;
}

// A list of 1,000 rows, ten in view from row 0.
constexpr ListView kView{1000, 0, 10};

// "click 3", "shift+click 6", "ctrl+shift+click 7", "release", "drag", "right 8",
// "shift+down", "ctrl+space", "all", "menu", "rows 5".
GestureEffect Gesture(ListSelection& list, const std::string& gesture) {
    std::istringstream words(gesture);
    std::string keys, argument;
    // For a gesture of one word, such as "release", the second extraction finds nothing and
    // argument stays empty; the row below relies on that.
    words >> keys >> argument;
    Modifiers mods;
    std::string action = keys;
    // Takes one modifier off the front per turn: "ctrl+shift+click" sets control, then shift, and
    // leaves "click" as the action. A word before a plus that is not "shift" counts as control.
    for (std::size_t plus; (plus = action.find('+')) != std::string::npos;) {
        const std::string modifier = action.substr(0, plus);
        (modifier == "shift" ? mods.shift : mods.control) = true;
        action.erase(0, plus + 1);
    }
    // -1 stands for no row, both for a gesture without an argument and for the table's "click -1",
    // a press below the last row.
    const std::int64_t row = argument.empty() ? -1 : std::stoll(argument);
    if (action == "click") return list.Press(row, mods);
    if (action == "release") return list.Release();
    // Belongs between a press and its release: after "all", "click 7", the drag makes the release
    // keep 0-999, where a release alone narrows the selection to 7.
    if (action == "drag") {
        list.DragStarted();
        return {};
    }
    if (action == "right") return list.RightPress(row);
    if (action == "space") return list.Space(mods.control, kView);
    if (action == "all") return list.SelectAll(kView.rows);
    // RowForMenu reports its effect through the pointer. The row it returns is dropped here, since
    // the tables read the row from Current().
    if (action == "menu") {
        GestureEffect effect;
        list.RowForMenu(kView, &effect);
        return effect;
    }
    // The number is the list's new count of rows, not a row: after "rows 5" only rows 0 to 4 are
    // left.
    if (action == "rows") {
        list.RowsShown(row);
        return {};
    }
    const std::pair<const char*, MoveKey> keysByName[] = {
        {"up", MoveKey::Up},     {"down", MoveKey::Down}, {"pageup", MoveKey::PageUp},
        {"pagedown", MoveKey::PageDown}, {"home", MoveKey::Home}, {"end", MoveKey::End},
    };
    for (const auto& [name, key] : keysByName) {
        if (action == name) return list.Move(key, mods, kView);
    }
    // A gesture misspelt in a table fails the test here; passed over in silence, it could let a
    // case succeed without its step.
    ADD_FAILURE() << "no such gesture: " << gesture;
    return {};
}

// A case of the gesture table: the gestures run in order on a new list, and the other fields are
// the state expected after the last of them.
struct GestureCase {
    const char* name;
    std::vector<std::string> gestures;
    const char* ranges;
    std::int64_t current;
    // The row a shift gesture extends from, or -1 for none. It need not be selected: ctrl+clicking
    // row 3 off leaves the anchor on 3 while only row 4 is selected.
    std::int64_t anchor;
};

TEST(ListSelection, GesturesSelectRanges) {
    // A page is the ten rows in view less one, so page down from row 0 reaches 9, and page up from
    // 5 stops at 0 instead of -4. A plain click inside a selection moves the current row and the
    // anchor at once but leaves the narrowing to the release. When the list shrinks to 5 rows, the
    // selection 2-8 is cut to 2-4, the current row 8 becomes -1 and the anchor stays on 2.
    const GestureCase cases[] = {
        {"click selects one row", {"click 3", "release"}, "3", 3, 3},
        {"shift+click extends from the anchor", {"click 3", "shift+click 6"}, "3-6", 6, 3},
        {"shift+click above the anchor", {"click 6", "shift+click 2"}, "2-6", 2, 6},
        {"shift+click again keeps the anchor",
         {"click 6", "shift+click 8", "shift+click 4"}, "4-6", 4, 6},
        {"ctrl+click toggles rows on", {"click 3", "ctrl+click 6", "ctrl+click 8"}, "3,6,8", 8, 8},
        {"ctrl+click toggles a row off", {"click 3", "ctrl+click 4", "ctrl+click 3"}, "4", 3, 3},
        {"ctrl+click joins touching rows",
         {"click 3", "ctrl+click 5", "ctrl+click 4"}, "3-5", 4, 4},
        {"shift+click from the row last ctrl+clicked",
         {"click 1", "ctrl+click 5", "shift+click 7"}, "5-7", 7, 5},
        {"ctrl+shift+click adds a range",
         {"click 1", "ctrl+click 5", "ctrl+shift+click 7"}, "1,5-7", 7, 5},
        {"a first shift+click extends from the row clicked", {"shift+click 4"}, "4", 4, 4},
        {"down with no current row selects the first row", {"down"}, "0", 0, 0},
        {"up with no current row selects the last row", {"up"}, "999", 999, 999},
        {"shift+down extends", {"down", "shift+down", "shift+down"}, "0-2", 2, 0},
        {"shift+up back over the anchor",
         {"click 5", "shift+down", "shift+up", "shift+up"}, "4-5", 4, 5},
        {"shift+end to the last row", {"click 2", "shift+end"}, "2-999", 999, 2},
        {"shift+home to the first row", {"click 4", "shift+home"}, "0-4", 0, 4},
        {"page down moves a view less one row", {"click 0", "shift+pagedown"}, "0-9", 9, 0},
        {"page up stops at the first row", {"click 5", "pageup"}, "0", 0, 0},
        {"down stops at the last row", {"end", "down"}, "999", 999, 999},
        {"a plain key ends the range", {"click 2", "shift+down", "down"}, "4", 4, 4},
        {"ctrl+down moves the current row alone", {"click 2", "ctrl+down", "ctrl+down"}, "2", 4, 2},
        {"ctrl+space toggles the current row",
         {"click 2", "ctrl+down", "ctrl+down", "ctrl+space"}, "2,4", 4, 4},
        {"ctrl+space toggles it off again", {"click 2", "ctrl+space"}, "", 2, 2},
        {"space selects the current row alone",
         {"click 2", "shift+down", "ctrl+down", "space"}, "4", 4, 4},
        {"space with no current row selects the first row in view", {"space"}, "0", 0, 0},
        {"ctrl+shift+down adds to the selection",
         {"click 1", "ctrl+click 5", "ctrl+shift+down"}, "1,5-6", 6, 5},
        {"ctrl+a selects every row and keeps the current one", {"click 2", "all"}, "0-999", 2, 2},
        {"a click in a selection keeps it for a drag", {"all", "click 7"}, "0-999", 7, 7},
        {"its release selects that row", {"all", "click 7", "release"}, "7", 7, 7},
        {"a drag from it keeps the selection", {"all", "click 7", "drag", "release"}, "0-999", 7, 7},
        {"right-click outside the selection selects the row",
         {"click 2", "shift+click 4", "right 8"}, "8", 8, 8},
        {"right-click inside the selection keeps it",
         {"click 2", "shift+click 4", "right 3"}, "2-4", 3, 2},
        {"a click below the last row changes nothing", {"click 2", "click -1"}, "2", 2, 2},
        {"the menu key with no current row makes the first row in view current",
         {"menu"}, "", 0, -1},
        {"the menu key keeps the current row", {"click 4", "ctrl+down", "menu"}, "4", 5, 4},
        {"rows that go take their selection with them",
         {"click 2", "shift+click 8", "rows 5"}, "2-4", -1, 2},
        {"a new run's empty list forgets every row", {"all", "rows 0"}, "", -1, -1},
    };
    for (const GestureCase& c : cases) {
        ListSelection list;
        // The effects are dropped, as only the end state counts here. A case that ends on a click
        // without a release therefore checks the state while the button is still held.
        for (const std::string& gesture : c.gestures) Gesture(list, gesture);
        EXPECT_EQ(RangesText(list.Selected()), c.ranges) << c.name;
        EXPECT_EQ(list.Current(), c.current) << c.name;
        EXPECT_EQ(list.Anchor(), c.anchor) << c.name;
    }
}

// After a run the list has followed its end: the arrows start from the ends of the list, not
// from where it scrolled to; what acts on "the row you are on" takes the first row in view.
TEST(ListSelection, NoCurrentRowInAListScrolledToItsEnd) {
    // Rows 990 to 999 are in view, so the expected rows tell the starting points apart: 0 and 999
    // come from the ends of the list, 990 from the view, and page up gives 990 - 9 = 981.
    const ListView scrolled{1000, 990, 10};
    struct Case {
        const char* name;
        std::function<GestureEffect(ListSelection&)> gesture;
        std::int64_t current;
    };
    const Case cases[] = {
        {"down reaches the first row", [&](ListSelection& l) { return l.Move(MoveKey::Down, {}, scrolled); }, 0},
        {"up reaches the last row", [&](ListSelection& l) { return l.Move(MoveKey::Up, {}, scrolled); }, 999},
        {"page up moves from the first row in view",
         [&](ListSelection& l) { return l.Move(MoveKey::PageUp, {}, scrolled); }, 981},
        {"space takes the first row in view", [&](ListSelection& l) { return l.Space(false, scrolled); }, 990},
        {"the menu key takes the first row in view",
         [&](ListSelection& l) {
             GestureEffect effect;
             l.RowForMenu(scrolled, &effect);
             return effect;
         },
         990},
    };
    for (const Case& c : cases) {
        ListSelection list;
        const GestureEffect effect = c.gesture(list);
        EXPECT_EQ(list.Current(), c.current) << c.name;
        // Going from no current row to one counts as a move, so both flags are expected whichever
        // row was taken.
        EXPECT_TRUE(effect.currentSet && effect.currentMoved) << c.name;
    }
}

// What each gesture tells the toolkit to show: assistive technology is told of a current row
// that moved and of a selection that changed, and of nothing else.
TEST(ListSelection, EffectsSayWhatChanged) {
    const struct {
        const char* name;
        std::vector<std::string> before;
        std::string gesture;
        // set says that the gesture named a current row, moved that it differs from the one
        // before, selection that the gesture selected anew. Down on the last row gives set without
        // moved, and still reports a selection although the same row stays selected.
        bool set, moved, selection;
    } cases[] = {
        {"down moves and selects", {"click 2"}, "down", true, true, true},
        {"ctrl+down moves without selecting", {"click 2"}, "ctrl+down", true, true, false},
        {"down at the last row stays, and selects again", {"end"}, "down", true, false, true},
        {"ctrl+a selects without moving", {"click 2"}, "all", false, false, true},
        {"right-click in the selection moves only", {"all"}, "right 5", true, true, false},
        {"right-click on the current selected row changes nothing new",
         {"click 5"}, "right 5", true, false, false},
        {"a release with nothing held does nothing", {}, "release", false, false, false},
        {"the menu key on the current row changes nothing", {"click 3"}, "menu", false, false,
         false},
        {"the menu key with no current row moves to the first in view", {}, "menu", true, true,
         false},
    };
    for (const auto& c : cases) {
        ListSelection list;
        for (const std::string& gesture : c.before) Gesture(list, gesture);
        // Ends a press left over from the setup, so that the gesture under test starts with
        // nothing held. After "all" there is no press to end and the whole list stays selected,
        // which the "right 5" case needs.
        Gesture(list, "release");
        const GestureEffect effect = Gesture(list, c.gesture);
        EXPECT_EQ(effect.currentSet, c.set) << c.name;
        EXPECT_EQ(effect.currentMoved, c.moved) << c.name;
        EXPECT_EQ(effect.selectionChanged, c.selection) << c.name;
    }
}

// One list takes the whole series of calls, so the last two checks would also show a row or
// selection left behind by an earlier one.
TEST(ListSelection, AnEmptyListTakesNoGesture) {
    constexpr ListView empty{0, 0, 10};
    ListSelection list;
    EXPECT_FALSE(list.Move(MoveKey::Down, {}, empty).currentSet);
    EXPECT_FALSE(list.Space(false, empty).selectionChanged);
    EXPECT_FALSE(list.SelectAll(0).selectionChanged);
    // -1 is the answer for no row. The null effect pointer is passed only with this empty list;
    // the other tests hand over a real one.
    EXPECT_EQ(list.RowForMenu(empty, nullptr), -1);
    EXPECT_FALSE(list.SetCurrent(0, 0).currentSet);
    EXPECT_FALSE(list.SetSelected(0, true, 0).selectionChanged);
    EXPECT_EQ(list.Current(), -1);
    EXPECT_TRUE(list.Selected().Empty());
}

// The first argument is the count selected, the second the count in the list. The singular goes
// before the "All" form, so 1 of 1 is "1 item selected", while 0 takes the plural.
TEST(ListSelection, SelectionNoticeCountsTheRowsSelected) {
    EXPECT_EQ(SelectionNotice(1, 1), "1 item selected");
    EXPECT_EQ(SelectionNotice(3, 1000000), "3 items selected");
    EXPECT_EQ(SelectionNotice(1000000, 1000000), "All 1000000 items selected");
    EXPECT_EQ(SelectionNotice(0, 10), "0 items selected");
}

}  // namespace
}  // namespace halvory::results
