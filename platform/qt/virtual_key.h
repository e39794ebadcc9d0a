// Qt's key codes and modifiers as the window system's virtual-key codes and shift mask, which
// is what the window's key handler reads.
#pragma once

#include <Qt>

namespace halvory::qt {

// 0 for a key that has no virtual-key code.
int VirtualKeyCode(int qtKey);
// Shift 1, Ctrl 2, Alt 4.
int ShiftMask(Qt::KeyboardModifiers modifiers);

}  // namespace halvory::qt
