/*
 * Turns key presses into handler calls and lets every event pass on.
 */
#include "platform/qt/key_preview.h"

#include <QKeyEvent>

#include "platform/qt/virtual_key.h"

namespace halvory::qt {

bool KeyPreview::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const int code = VirtualKeyCode(key->key());
        // A key that maps to 0 is not reported.
        if (code != 0) handler_(code, ShiftMask(key->modifiers()));
    }
    return false;
}

}  // namespace halvory::qt
