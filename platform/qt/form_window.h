// Form1's top-level window: the caption, the menu bar with the two commands as top-level items,
// and the client area. Closing it asks the close handler, which may refuse.
#pragma once

#include <QMainWindow>
#include <QSize>
#include <QTimer>
#include <functional>

#include "window/form_design.h"

class QAction;

namespace halvory::qt {

class ClientArea;

class FormWindow final : public QMainWindow {
    Q_OBJECT

public:
    // The client area it is shown with: the design size at the standard font, larger at a
    // larger one (Qt scales its pixels with the display's resolution itself).
    QSize FirstClientSize() const;

    FormWindow();

    ClientArea* Client() { return client_; }
    QAction* FindFilesCommand() { return findFiles_; }
    QAction* FolderInfoCommand() { return folderInfo_; }

    // The handler returns false to keep the window open.
    void OnClose(std::function<bool()> handler) { onClose_ = std::move(handler); }
    // Resizes the window so that its client area has the given size.
    void ResizeClient(QSize size);
    // Moves the outer frame's top left corner there. A window manager may decorate the window
    // only after it is shown; while it does, the frame is shifted so that its centre stays
    // where the caller put it.
    void MoveFrame(QPoint topLeft);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void KeepCentreAfterDecoration();
    // Puts the menu bar in its keyboard use, its first command current.
    void EnterMenuBar();

    ClientArea* client_;
    QAction* findFiles_;
    QAction* folderInfo_;
    std::function<bool()> onClose_;
    QTimer decorationWatch_;
    int decorationChecks_ = 0;
    QPoint placedAt_;
    QSize placedFrameSize_;
};

}  // namespace halvory::qt
