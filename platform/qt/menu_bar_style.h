// The menu bar's look in keyboard use: the command reached with Alt or F10 and the arrow keys
// is highlighted, as the window system's own menu bar shows it. Some styles (Fusion) draw a
// menu bar item highlighted only while its menu is open, and these commands have no menu.
#pragma once

#include <QProxyStyle>

namespace halvory::qt {

class MenuBarStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Draws as the application's style does, apart from the menu bar's current item.
    explicit MenuBarStyle(QObject* parent);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

}  // namespace halvory::qt
