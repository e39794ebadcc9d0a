// Lets the window see every key-down before the control that has the focus: it watches the
// key presses that reach the window's native window, where each key press arrives once, before
// it is passed on to the focused widget. The key is never consumed.
#pragma once

#include <QObject>
#include <functional>

namespace halvory::qt {

class KeyPreview final : public QObject {
    Q_OBJECT

public:
    // keyCode is a virtual-key code, shift the shift mask.
    using Handler = std::function<void(int keyCode, int shift)>;

    KeyPreview(QObject* parent, Handler handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
};

}  // namespace halvory::qt
