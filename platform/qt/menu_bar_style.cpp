#include "platform/qt/menu_bar_style.h"

#include <QStyleOptionMenuItem>

namespace halvory::qt {

MenuBarStyle::MenuBarStyle(QObject* parent) {
    // With no base style given, the proxy draws as the application's default style.
    setParent(parent);
}

void MenuBarStyle::drawControl(ControlElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    if (element == CE_MenuBarItem && (option->state & State_Selected) &&
        (option->state & State_Enabled)) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            QStyleOptionMenuItem current = *item;
            current.state |= State_Sunken;
            QProxyStyle::drawControl(element, &current, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int MenuBarStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const {
    // Alt alone, and the arrow keys after it, move through the menu bar.
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace halvory::qt
