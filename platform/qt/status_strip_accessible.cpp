/*
 * Answers a request for the strip's name or value with its current lines, read at each call; other
 * texts come from the base class.
 */
#include "platform/qt/status_strip_accessible.h"

#include "platform/qt/status_strip.h"

namespace halvory::qt {

StatusStripAccessible::StatusStripAccessible(StatusStrip* strip)
    : QAccessibleWidget(strip, QAccessible::StatusBar) {}

QString StatusStripAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name || t == QAccessible::Value) {
        return static_cast<StatusStrip*>(widget())->Text();
    }
    return QAccessibleWidget::text(t);
}

}  // namespace halvory::qt
