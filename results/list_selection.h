// The result list's selection gestures, as in a list box with extended selection: which row is
// current, where a Shift gesture extends from (the anchor), and which rows are selected, after
// each key or click. A toolkit turns its events into these calls and keeps the scrolling, the
// painting and what it tells assistive technology; the rules live here once.
//
// A click selects one row, Shift extends from the anchor, Ctrl toggles a row (Ctrl with the keys
// moves the current row alone, Ctrl+Space toggles it), Ctrl+Shift adds a range, Ctrl+A selects
// all. With no current row Down starts at the first row, Up at the last, the page keys from
// the first row in view.
#pragma once

#include <cstdint>
#include <string>

#include "results/row_selection.h"

namespace halvory::results {

enum class MoveKey { Up, Down, PageUp, PageDown, Home, End };

struct Modifiers {
    bool shift = false;
    bool control = false;
};

// What the list shows when a gesture comes.
struct ListView {
    std::int64_t rows = 0;
    std::int64_t firstVisible = 0;
    // Rows that fit in the view whole; at least one.
    std::int64_t wholeVisibleRows = 1;
};

// What a gesture changed, for the toolkit to show and to tell.
struct GestureEffect {
    // The current row was set by the gesture (to another row or the same one): bring it into
    // view.
    bool currentSet = false;
    // It is now another row than before.
    bool currentMoved = false;
    bool selectionChanged = false;
};

// The row a move key goes to from `current` (-1: none yet, as after a run: Down the first
// row, Up the last, the page keys from the first row in view), clamped to the list's rows.
std::int64_t MoveTarget(MoveKey key, std::int64_t current, const ListView& view);

class ListSelection {
public:
    // -1 while no row is current, or no row is the anchor.
    std::int64_t Current() const { return current_; }
    std::int64_t Anchor() const { return anchor_; }
    const RowSelection& Selected() const { return selected_; }

    GestureEffect Move(MoveKey key, Modifiers modifiers, const ListView& view);
    // Space selects the current row alone; Ctrl+Space toggles it.
    GestureEffect Space(bool control, const ListView& view);
    GestureEffect SelectAll(std::int64_t rows);
    // The left button goes down on a row. A plain press on a selected row keeps the selection,
    // so that the selected rows can be dragged; its release selects that row alone.
    GestureEffect Press(std::int64_t row, Modifiers modifiers);
    GestureEffect Release();
    // A drag began from the pressed row: its release selects nothing.
    void DragStarted();
    // The row a plain press went down on, while its button is held; -1 else. A drag starts
    // from it.
    std::int64_t PressedRow() const { return pressed_; }
    // As in a file manager: a right-click on a row outside the selection selects it first.
    GestureEffect RightPress(std::int64_t row);
    // The row the commands' menu acts on, opened from the keyboard: the current row, else the
    // first row in view, which becomes current. -1 (no menu) in an empty list.
    std::int64_t RowForMenu(const ListView& view, GestureEffect* effect);

    // What assistive technology asks for.
    GestureEffect SetCurrent(std::int64_t row, std::int64_t rows);
    GestureEffect SetSelected(std::int64_t row, bool selected, std::int64_t rows);

    // The list now shows this many rows; rows past them go from the selection (a new run).
    void RowsShown(std::int64_t rows);

private:
    GestureEffect MakeCurrent(std::int64_t row);

    std::int64_t current_ = -1;
    std::int64_t anchor_ = -1;
    RowSelection selected_;
    std::int64_t pressed_ = -1;
    bool selectOnRelease_ = false;
};

// What a screen reader is told after a gesture that selects a range (Ctrl+A, Shift with a key),
// which no row's own state says: how many rows are selected now, of how many.
std::string SelectionNotice(std::int64_t selected, std::int64_t rows);

}  // namespace halvory::results
