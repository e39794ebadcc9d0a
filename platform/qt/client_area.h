// The main window's client area: it keeps the status strip docked along its bottom edge and
// reports each change of its size. The list inside it is placed by the window's own resize
// handler.
#pragma once

#include <QWidget>
#include <functional>

namespace halvory::qt {

class StatusStrip;

class ClientArea final : public QWidget {
    Q_OBJECT

public:
    explicit ClientArea(QWidget* parent);

    StatusStrip* Strip() { return strip_; }
    void OnResize(std::function<void()> handler) { onResize_ = std::move(handler); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StatusStrip* strip_;
    std::function<void()> onResize_;
};

}  // namespace halvory::qt
