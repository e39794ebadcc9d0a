// Acts inside a running event loop once a condition holds: a modal box has come up, or a run
// has reached its event pump. The check runs on a zero-time timer, so it fires in the first
// pump (a modal box's own loop or the walk's DoEvents) after the condition starts to hold.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace halvory::testing {

inline constexpr char kWhenTimerName[] = "halvory-test-when";

inline void When(std::function<bool()> condition, std::function<void()> action) {
    auto* timer = new QTimer(qApp);
    timer->setObjectName(kWhenTimerName);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, condition, action] {
        if (!condition()) return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

// Drops the actions whose condition never came to hold.
inline void CancelWhens() {
    for (QTimer* timer : qApp->findChildren<QTimer*>(kWhenTimerName)) delete timer;
}

// Once a modal box of the given type is up, calls action with it.
template <typename Box>
void WhenModal(std::function<void(Box&)> action) {
    When([] { return qobject_cast<Box*>(QApplication::activeModalWidget()) != nullptr; },
         [action] { action(*qobject_cast<Box*>(QApplication::activeModalWidget())); });
}

}  // namespace halvory::testing
