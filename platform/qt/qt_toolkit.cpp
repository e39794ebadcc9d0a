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
#include "platform/form_handler_call.h"
#include "window/form_design.h"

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
void QtToolkit::Dispatch(Handler&& handler) {
    if (!form_ || !loaded_ || ended_) return;
    CallFormHandler(*form_, std::forward<Handler>(handler));
}

void QtToolkit::Show(FormEvents& form) {
    form_ = &form;
    const QSize clientSize = window_->FirstClientSize();
    window_->ResizeClient(clientSize);
    window_->show();

    // The client size and the frame are the window system's to give: wait until the window is
    // on the screen at the size asked for, so that the form is loaded with the true sizes.
    const QDeadlineTimer deadline(kShowTimeoutMs);
    bool resized = false;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        if (beforeLoad_) std::exchange(beforeLoad_, nullptr)();
        if (ended_) return;
        const QSize client = window_->Client()->size();
        const bool exposed = window_->windowHandle() && window_->windowHandle()->isExposed();
        if (exposed && client == clientSize) break;
        if (exposed && !resized) {
            window_->resize(window_->size() + (clientSize - client));
            resized = true;
        }
        QThread::msleep(2);
    }

    keyPreview_ = new KeyPreview(window_.get(), [this](int keyCode, int shift) {
        Dispatch([this, keyCode, shift] { form_->Form_KeyDown(keyCode, shift); });
    });
    window_->windowHandle()->installEventFilter(keyPreview_);

    LoadFailure failure;
    if (!LoadForm([this] { form_->Form_Load(); }, failure)) {
        MessageBox box(window_.get(), QString(kLoadFailedPrefix) + failure.reason, kFormCaption,
                       MessageBox::Critical);
        box.exec();
        exitCode_ = 1;
        EndProgram();
        return;
    }
    if (ended_) return;
    loaded_ = true;
    Dispatch([this] { form_->Form_Resize(); });
    list_->Widget()->setFocus();
}

int QtToolkit::Run(FormEvents& form) {
    Show(form);
    // Ended inside Show: the event loop would never be told to stop.
    if (ended_) return exitCode_;
    QApplication::exec();
    return exitCode_;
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

void QtToolkit::StripClear() {
    ForgetAnnouncement();
    window_->Client()->Strip()->Clear();
}

void QtToolkit::StripPrint(std::string_view line) {
    ForgetAnnouncement();
    window_->Client()->Strip()->Print(line);
}

void QtToolkit::ForgetAnnouncement() {
    // The summary a run ended with is said of the list only while the strip shows it: a screen
    // reader would speak it again each time the focus comes back, and during the next run.
    QWidget* list = list_->Widget();
    if (!list->accessibleDescription().isEmpty()) list->setAccessibleDescription({});
}

void QtToolkit::AnnounceStrip() {
    StatusStrip* strip = window_->Client()->Strip();
    // A screen reader speaks what the focused list says of itself as the focus comes to it,
    // where it drops a change of the strip, which has no focus.
    list_->Widget()->setAccessibleDescription(strip->Text());
    strip->Announce();
}

void QtToolkit::FocusResults() {
    // A run started from the menu bar by keyboard left the bar in its keyboard use, with the
    // focus; the bar leaves that use as it loses the focus.
    list_->Widget()->setFocus(Qt::OtherFocusReason);
}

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
    const UINT kind = style & 0xF0;
    const MessageBox::Icon icon = kind == MB_ICONINFORMATION    ? MessageBox::Information
                                  : kind == MB_ICONEXCLAMATION ? MessageBox::Warning
                                                               : MessageBox::NoIcon;
    MessageBox box(window_.get(), MultiLine(text), ToQString(title), icon);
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
