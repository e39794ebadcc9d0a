/*
 * Puts the strip along the bottom edge before calling the handler, so that the handler finds it
 * already in place.
 */
#include "platform/qt/client_area.h"

#include "platform/qt/status_strip.h"

namespace halvory::qt {

ClientArea::ClientArea(QWidget* parent) : QWidget(parent), strip_(new StatusStrip(this)) {}

void ClientArea::resizeEvent(QResizeEvent*) {
    strip_->setGeometry(0, height() - strip_->height(), width(), strip_->height());
    if (onResize_) onResize_();
}

}  // namespace halvory::qt
