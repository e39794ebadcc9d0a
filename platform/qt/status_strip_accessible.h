// The status strip as assistive technology sees it: a status bar named with the text it shows.
#pragma once

#include <QAccessibleWidget>

namespace halvory::qt {

class StatusStrip;

class StatusStripAccessible final : public QAccessibleWidget {
public:
    explicit StatusStripAccessible(StatusStrip* strip);

    QString text(QAccessible::Text t) const override;
};

}  // namespace halvory::qt
