#include "platform/qt/form_window.h"

#include <QFont>
#include <QFontMetrics>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>

#include "platform/qt/client_area.h"
#include "platform/qt/menu_bar_style.h"

namespace halvory::qt {

namespace {
// How long and how often to watch for the window manager's frame after a move.
constexpr int kDecorationChecks = 40;
constexpr std::chrono::milliseconds kDecorationCheckInterval{50};
}  // namespace

FormWindow::FormWindow() : client_(new ClientArea(this)) {
    setObjectName("Form1");
    setWindowTitle(kFormCaption);
    // The commands belong in the window, also on a desktop that offers a global menu bar.
    menuBar()->setNativeMenuBar(false);
    findFiles_ = menuBar()->addAction(kFindFilesCaption);
    findFiles_->setObjectName("mnuFindFiles");
    folderInfo_ = menuBar()->addAction(kFolderInfoCaption);
    folderInfo_->setObjectName("mnuFolderInfo");
    menuBar()->setStyle(new MenuBarStyle(this));
    // F10 reaches the menu bar as Alt does.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, &FormWindow::EnterMenuBar);
    setCentralWidget(client_);

    decorationWatch_.setInterval(kDecorationCheckInterval);
    decorationWatch_.callOnTimeout(this, &FormWindow::KeepCentreAfterDecoration);
}

QSize FormWindow::FirstClientSize() const {
    // The size Qt gives its font where the desktop sets none.
    constexpr int kStandardPointSize = 9;
    QFont standard = font();
    standard.setPointSize(kStandardPointSize);
    const QFontMetrics shown(font());
    const QFontMetrics designed(standard);
    // The room on the screen, less the window manager's frame and the menu bar, which are
    // not known before the window is shown: a title bar's and a border's worth of each line.
    const QSize available = screen()->availableGeometry().size();
    const int frame = 2 * shown.height();
    const ClientSize room{available.width() - frame,
                          available.height() - frame - menuBar()->sizeHint().height()};
    const ClientSize size =
        halvory::FirstClientSize({shown.averageCharWidth(), shown.height()},
                                 {designed.averageCharWidth(), designed.height()}, room);
    return {size.width, size.height};
}

void FormWindow::EnterMenuBar() {
    // The menu bar enters its keyboard use on a press and release of Alt alone.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(this, &press);
    QCoreApplication::sendEvent(this, &release);
}

void FormWindow::ResizeClient(QSize size) {
    int menuHeight = menuBar()->heightForWidth(size.width());
    if (menuHeight < 0) menuHeight = menuBar()->sizeHint().height();
    resize(size.width(), size.height() + menuHeight);
}

void FormWindow::MoveFrame(QPoint topLeft) {
    move(topLeft);
    placedAt_ = topLeft;
    placedFrameSize_ = frameGeometry().size();
    decorationChecks_ = 0;
    decorationWatch_.start();
}

void FormWindow::KeepCentreAfterDecoration() {
    const QSize frame = frameGeometry().size();
    if (frame != placedFrameSize_) {
        const QSize grown = frame - placedFrameSize_;
        placedAt_ -= QPoint(grown.width() / 2, grown.height() / 2);
        placedFrameSize_ = frame;
        move(placedAt_);
    }
    if (++decorationChecks_ >= kDecorationChecks) decorationWatch_.stop();
}

void FormWindow::closeEvent(QCloseEvent* event) {
    if (onClose_ && !onClose_()) {
        event->ignore();
        return;
    }
    decorationWatch_.stop();
    event->accept();
}

}  // namespace halvory::qt
