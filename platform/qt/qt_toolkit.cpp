#include "platform/qt/qt_toolkit.h"

#include <chrono>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QScreen>
#include <QString>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "platform/qt/client_area.h"
#include "platform/qt/form_window.h"
#include "platform/qt/halvory_icon.h"
#include "platform/qt/input_prompt.h"
#include "platform/qt/key_preview.h"
#include "platform/qt/list_box.h"
#include "platform/qt/message_box.h"
#include "platform/qt/status_strip.h"

namespace halvory::qt {

namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The system's "\r\n" line breaks as Qt's "\n".
QString MultiLine(std::string_view text) { return ToQString(text).replace("\r\n", "\n"); }

// How long Show waits for the window system to show the window before the form is loaded.
constexpr int kShowTimeoutMs = 2000;

}  // namespace

QtToolkit::QtToolkit()
    : window_(std::make_unique<FormWindow>()),
      list_(std::make_unique<ListBox>(window_->Client())) {
    // Every window of the program, the prompts and message boxes too, shows Halvory's icon.
    QApplication::setWindowIcon(HalvoryIcon());
    window_->setWindowIcon(HalvoryIcon());
    window_->Client()->OnResize([this] {
        if (loaded_) Dispatch([this] { form_->Form_Resize(); });
    });
    window_->OnClose([this] {
        if (ended_) return true;
        // Closed before the form has loaded: there is no handler to ask yet, and the program
        // ends as a close ends it at any other moment.
        if (!loaded_) {
            EndProgram();
            return true;
        }
        int cancel = 0;
        Dispatch([this, &cancel] { form_->Form_Unload(cancel); });
        return ended_ || cancel == 0;
    });
    QObject::connect(window_->FindFilesCommand(), &QAction::triggered, window_.get(),
                     [this] { Dispatch([this] { form_->mnuFindFiles_Click(); }); });
    QObject::connect(window_->FolderInfoCommand(), &QAction::triggered, window_.get(),
                     [this] { Dispatch([this] { form_->mnuFolderInfo_Click(); }); });
    // Stacked under the strip, so that a list laid out too tall never hides it.
    list_->Widget()->lower();
}

QtToolkit::~QtToolkit() {
    // The list's widget is a child of the window; the list box goes first.
    list_.reset();
    window_.reset();
}

template <typename Handler>
void QtToolkit::Guarded(Handler&& handler) {
    try {
        handler();
    } catch (const ProgramEnded&) {
        // The program ended inside the handler; its walk has unwound.
    } catch (...) {
        // Anything else (in practice std::bad_alloc) ends this handler only: the window and
        // the program go on, as after a handler that returned.
    }
}

template <typename Handler>
void QtToolkit::Dispatch(Handler&& handler) {
    if (!form_ || !loaded_ || ended_) return;
    Guarded(std::forward<Handler>(handler));
}

void QtToolkit::Show(FormEvents& form) {
    form_ = &form;
    window_->ResizeClient(FormWindow::kClientSize);
    window_->show();

    // The client size and the frame are the window system's to give: wait until the window is
    // on the screen at the size asked for, so that the form is loaded with the true sizes.
    const QDeadlineTimer deadline(kShowTimeoutMs);
    bool resized = false;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (beforeLoad_) Guarded(std::exchange(beforeLoad_, nullptr));
        if (ended_) return;
        const QSize client = window_->Client()->size();
        const bool exposed = window_->windowHandle() && window_->windowHandle()->isExposed();
        if (exposed && client == FormWindow::kClientSize) break;
        if (exposed && !resized) {
            window_->resize(window_->size() + (FormWindow::kClientSize - client));
            resized = true;
        }
        QThread::msleep(2);
    }

    keyPreview_ = new KeyPreview(window_.get(), [this](int keyCode, int shift) {
        Dispatch([this, keyCode, shift] { form_->Form_KeyDown(keyCode, shift); });
    });
    window_->windowHandle()->installEventFilter(keyPreview_);

    Guarded([this] { form_->Form_Load(); });
    loaded_ = true;
    Dispatch([this] { form_->Form_Resize(); });
    list_->Widget()->setFocus();
}

int QtToolkit::Run(FormEvents& form) {
    Show(form);
    // Ended inside Show: the event loop would never be told to stop.
    if (ended_) return 0;
    return QApplication::exec();
}

QMainWindow* QtToolkit::MainWindow() { return window_.get(); }

void QtToolkit::SetNativePaths(
    std::function<std::optional<std::string>(std::string_view line)> nativePathOf) {
    list_->Actions().SetNativePaths(std::move(nativePathOf));
}

void QtToolkit::DoEvents() {
    // The walk pumps once a folder and once a match, up to a million times a second; asking
    // the window system each time (a poll) would cost more than the walk. Events wait at most
    // this long more, far below what a person notices.
    constexpr auto kDispatchInterval = std::chrono::microseconds(500);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastDispatch_ < kDispatchInterval) return;
    QCoreApplication::processEvents();
    lastDispatch_ = std::chrono::steady_clock::now();
    if (ended_) throw ProgramEnded{};
}

void QtToolkit::StripClear() { window_->Client()->Strip()->Clear(); }

void QtToolkit::StripPrint(std::string_view line) { window_->Client()->Strip()->Print(line); }

void QtToolkit::ListClear() { list_->Clear(); }

std::int64_t QtToolkit::ListCount() { return list_->Count(); }

WindowHandle QtToolkit::ListWindow() { return reinterpret_cast<WindowHandle>(list_->Widget()); }

LRESULT QtToolkit::SendMessageA(WindowHandle window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (window != ListWindow()) return 0;
    return list_->SendMessage(msg, wParam, lParam);
}

BOOL QtToolkit::MoveWindow(WindowHandle window, int x, int y, int width, int height,
                           BOOL /*repaint: a moved widget always repaints*/) {
    if (window != ListWindow()) return 0;
    list_->Widget()->setGeometry(x, y, std::max(0, width), std::max(0, height));
    return 1;
}

QAction* QtToolkit::Command(MenuCommand command) {
    return command == MenuCommand::mnuFindFiles ? window_->FindFilesCommand()
                                                : window_->FolderInfoCommand();
}

void QtToolkit::SetMenuCaption(MenuCommand command, std::string_view caption) {
    Command(command)->setText(ToQString(caption));
}

void QtToolkit::SetMenuEnabled(MenuCommand command, bool enabled) {
    Command(command)->setEnabled(enabled);
}

void QtToolkit::SetMousePointer(MousePointer pointer) {
    // The hourglass is up for the length of a run: what the strip shows meanwhile is progress.
    window_->Client()->Strip()->SetAnnouncing(pointer != MousePointer::Hourglass);
    if (pointer == MousePointer::Hourglass) {
        window_->setCursor(Qt::WaitCursor);
    } else {
        window_->unsetCursor();
    }
}

void QtToolkit::ThrowIfEnded() const {
    if (ended_) throw ProgramEnded{};
}

std::string QtToolkit::InputBox(std::string_view prompt, std::string_view title,
                                std::string_view defaultAnswer) {
    InputPrompt box(window_.get(), MultiLine(prompt), ToQString(title), ToQString(defaultAnswer));
    box.exec();
    ThrowIfEnded();
    return box.Answer().toStdString();
}

void QtToolkit::MsgBox(std::string_view text, UINT style, std::string_view title) {
    MessageBox box(window_.get(), MultiLine(text), ToQString(title),
                   (style & MB_ICONINFORMATION) != 0);
    box.exec();
    ThrowIfEnded();
}

void QtToolkit::Beep() { QApplication::beep(); }

int QtToolkit::ClientWidth() { return window_->Client()->width(); }

int QtToolkit::ClientHeight() { return window_->Client()->height(); }

int QtToolkit::StripPixelHeight() { return window_->Client()->Strip()->height(); }

int QtToolkit::ScreenWidth() { return window_->screen()->geometry().width(); }

int QtToolkit::ScreenHeight() { return window_->screen()->geometry().height(); }

int QtToolkit::WindowWidth() { return window_->frameGeometry().width(); }

int QtToolkit::WindowHeight() { return window_->frameGeometry().height(); }

void QtToolkit::MoveForm(int left, int top) { window_->MoveFrame(QPoint(left, top)); }

void QtToolkit::EndProgram() {
    ended_ = true;
    QCoreApplication::quit();
}

}  // namespace halvory::qt
