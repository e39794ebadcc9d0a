/*
 * Turns keys, clicks and requests from assistive technology into changes of the current row, the
 * anchor and the selected ranges, and returns what changed. MakeCurrent is the one place where a
 * row becomes current. A plain left press on a selected row is settled in two steps: Press leaves
 * the selection alone and Release reduces it to that row, unless DragStarted came between.
 */
#include "results/list_selection.h"

#include <algorithm>

namespace halvory::results {

GestureEffect ListSelection::MakeCurrent(std::int64_t row) {
    GestureEffect effect;
    effect.currentSet = true;
    // Compared before current_ is overwritten; setting the same row again still reports
    // currentSet.
    effect.currentMoved = row != current_;
    current_ = row;
    return effect;
}

std::int64_t MoveTarget(MoveKey key, std::int64_t current, const ListView& view) {
    // With no current row (a run's rows, however far the list followed them) Down starts at the
    // first row and Up at the last; the page keys move from the first row in view.
    const bool none = current < 0;
    const std::int64_t from = none ? view.firstVisible : current;
    // A page keeps one row of the last view: with 20 whole rows, PageDown from row 50 goes to 69.
    // A view of one row still moves by 1.
    const std::int64_t page = std::max<std::int64_t>(1, view.wholeVisibleRows - 1);
    std::int64_t to = from;
    switch (key) {
    case MoveKey::Up: to = none ? view.rows - 1 : from - 1; break;
    case MoveKey::Down: to = none ? 0 : from + 1; break;
    case MoveKey::PageUp: to = from - page; break;
    case MoveKey::PageDown: to = from + page; break;
    case MoveKey::Home: to = 0; break;
    case MoveKey::End: to = view.rows - 1; break;
    }
    // Needs at least one row, as std::clamp is undefined when its upper bound is below the lower;
    // Move returns early on an empty list.
    return std::clamp<std::int64_t>(to, 0, view.rows - 1);
}

GestureEffect ListSelection::Move(MoveKey key, Modifiers modifiers, const ListView& view) {
    if (view.rows <= 0) return {};
    const std::int64_t to = MoveTarget(key, current_, view);
    // Without an anchor the range starts and ends at the target, so a first Shift+Down selects one
    // row.
    if (anchor_ < 0) anchor_ = to;
    if (modifiers.shift && modifiers.control) {
        selected_.Add(anchor_, to);
    } else if (modifiers.shift) {
        selected_.SelectOnly(anchor_, to);
    } else if (!modifiers.control) {
        selected_.SelectOnly(to, to);
        anchor_ = to;
    }
    GestureEffect effect = MakeCurrent(to);
    effect.selectionChanged = !modifiers.control || modifiers.shift;
    return effect;
}

GestureEffect ListSelection::Space(bool control, const ListView& view) {
    if (view.rows <= 0) return {};
    GestureEffect effect;
    if (current_ < 0) effect = MakeCurrent(std::clamp<std::int64_t>(view.firstVisible, 0, view.rows - 1));
    if (control) {
        selected_.Toggle(current_);
    } else {
        selected_.SelectOnly(current_, current_);
    }
    anchor_ = current_;
    effect.selectionChanged = true;
    return effect;
}

GestureEffect ListSelection::SelectAll(std::int64_t rows) {
    if (rows <= 0) return {};
    // Current row and anchor stay, so a later Shift gesture still extends from the old anchor.
    selected_.SelectOnly(0, rows - 1);
    GestureEffect effect;
    effect.selectionChanged = true;
    return effect;
}

GestureEffect ListSelection::Press(std::int64_t row, Modifiers modifiers) {
    // Ends an earlier press first, so that a press off the rows leaves nothing for Release to do.
    pressed_ = -1;
    selectOnRelease_ = false;
    if (row < 0) return {};
    if (anchor_ < 0) anchor_ = row;
    if (modifiers.shift && modifiers.control) {
        selected_.Add(anchor_, row);
    } else if (modifiers.shift) {
        selected_.SelectOnly(anchor_, row);
    } else if (modifiers.control) {
        selected_.Toggle(row);
        anchor_ = row;
    } else if (selected_.Contains(row)) {
        // With rows 3 to 7 selected, a press on 5 keeps all five; Release then leaves 5 alone and
        // makes it the anchor.
        selectOnRelease_ = true;
    } else {
        selected_.SelectOnly(row, row);
        anchor_ = row;
    }
    if (!modifiers.shift && !modifiers.control) pressed_ = row;
    GestureEffect effect = MakeCurrent(row);
    effect.selectionChanged = true;
    return effect;
}

GestureEffect ListSelection::Release() {
    GestureEffect effect;
    if (selectOnRelease_ && pressed_ >= 0) {
        selected_.SelectOnly(pressed_, pressed_);
        anchor_ = pressed_;
        effect.selectionChanged = true;
    }
    pressed_ = -1;
    selectOnRelease_ = false;
    return effect;
}

void ListSelection::DragStarted() {
    pressed_ = -1;
    selectOnRelease_ = false;
}

GestureEffect ListSelection::RightPress(std::int64_t row) {
    pressed_ = -1;
    selectOnRelease_ = false;
    if (row < 0) return {};
    GestureEffect effect;
    if (!selected_.Contains(row)) {
        selected_.SelectOnly(row, row);
        anchor_ = row;
        effect.selectionChanged = true;
    }
    // Copied field by field, since assigning the whole result would reset selectionChanged.
    const GestureEffect moved = MakeCurrent(row);
    effect.currentSet = moved.currentSet;
    effect.currentMoved = moved.currentMoved;
    return effect;
}

std::int64_t ListSelection::RowForMenu(const ListView& view, GestureEffect* effect) {
    if (view.rows <= 0) return -1;
    if (current_ < 0) {
        const GestureEffect made =
            MakeCurrent(std::clamp<std::int64_t>(view.firstVisible, 0, view.rows - 1));
        // Written only when a row was made current here; otherwise the caller's value stands.
        if (effect) *effect = made;
    }
    return current_;
}

GestureEffect ListSelection::SetCurrent(std::int64_t row, std::int64_t rows) {
    if (row < 0 || row >= rows) return {};
    return MakeCurrent(row);
}

GestureEffect ListSelection::SetSelected(std::int64_t row, bool selected, std::int64_t rows) {
    if (row < 0 || row >= rows) return {};
    if (selected) {
        selected_.Add(row, row);
    } else {
        selected_.Remove(row);
    }
    GestureEffect effect;
    effect.selectionChanged = true;
    return effect;
}

// Rows that remain keep their state, but a press in progress ends in any case. With 0 rows both
// the current row and the anchor become -1.
void ListSelection::RowsShown(std::int64_t rows) {
    selected_.Truncate(rows);
    if (current_ >= rows) current_ = -1;
    if (anchor_ >= rows) anchor_ = -1;
    pressed_ = -1;
    selectOnRelease_ = false;
}

std::string SelectionNotice(std::int64_t selected, std::int64_t rows) {
    // 5 of 5 gives "All 5 items selected", 1 of 1 gives "1 item selected".
    if (selected == rows && rows > 1) return "All " + std::to_string(rows) + " items selected";
    return std::to_string(selected) + (selected == 1 ? " item selected" : " items selected");
}

}  // namespace halvory::results
