#include "platform/qt/result_actions.h"

#include <sys/stat.h>

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <limits>

#include "platform/qt/message_box.h"
#if HALVORY_HAVE_GIO
#include "platform/qt/desktop_apps.h"
#endif
#include "platform/qt/open_with.h"
#include "platform/qt/result_mime_data.h"
#include "results/result_target.h"
#include "window/form_design.h"

namespace halvory::qt {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// D-Bus's "no timeout". A file manager that has the call may be slow to show it (one starting
// cold); giving up on it for the fallback would show the folder twice.
constexpr int kNoTimeout = std::numeric_limits<int>::max();

}  // namespace

QByteArray ResultActions::FileUrl(std::string_view nativePath) {
    const QByteArray path(nativePath.data(), static_cast<qsizetype>(nativePath.size()));
    return "file://" + path.toPercentEncoding("/");
}

namespace {

// The POSIX path of a drive path, without a trailing slash but for "/".
std::optional<std::string> TrimmedNative(const ResultActions::NativePathOf& nativePathOf,
                                         std::string_view target) {
    if (!nativePathOf) return std::nullopt;
    std::optional<std::string> native = nativePathOf(target);
    while (native && native->size() > 1 && native->back() == '/') native->pop_back();
    return native;
}

}  // namespace

std::optional<std::string> ResultActions::NativeTarget(std::string_view target) const {
    return TrimmedNative(nativePathOf_, target);
}

std::unique_ptr<QMimeData> ResultActions::MimeData(
    const std::vector<std::string_view>& lines) const {
    // The clipboard may ask after the list is gone: the data keeps its own copy of the function.
    ResultMimeData::NativeTargetOf targetOf;
    if (nativePathOf_) {
        targetOf = [nativePathOf = nativePathOf_](std::string_view target) {
            return TrimmedNative(nativePathOf, target);
        };
    }
    return std::make_unique<ResultMimeData>(lines, std::move(targetOf),
                                            ResultMimeData::Kind::Lines);
}

void ResultActions::Copy(const std::vector<std::string_view>& lines) const {
    if (lines.empty()) return;
    QGuiApplication::clipboard()->setMimeData(MimeData(lines).release());
}

void ResultActions::CopyNativePaths(const std::vector<std::string_view>& lines) const {
    if (lines.empty() || !nativePathOf_) return;
    QGuiApplication::clipboard()->setMimeData(
        new ResultMimeData(lines, nativePathOf_, ResultMimeData::Kind::LinuxPaths));
}

results::ResultShell::Presence ResultActions::Locate(const std::string& target) {
    const std::optional<std::string> native = NativeTarget(target);
    if (!native) return Presence::Unreachable;
    struct stat status;
    return ::lstat(native->c_str(), &status) == 0 ? Presence::Present : Presence::Gone;
}

namespace {

results::ResultShell::Opened OpenWithDefault(const std::string& native, std::string& reason) {
    using Opened = results::ResultShell::Opened;
#if HALVORY_HAVE_GIO
    const desktop::Launch launch = desktop::OpenWithDefault(native);
    reason = launch.reason;
    switch (launch.outcome) {
    case desktop::Launch::Outcome::Started: return Opened::Yes;
    case desktop::Launch::Outcome::NoApplication: return Opened::NoApplication;
    case desktop::Launch::Outcome::Failed: return Opened::Failed;
    }
    return Opened::Failed;
#else
    // xdg-open, which says yes as soon as it has started: its own failures go unseen.
    (void)reason;
    return QDesktopServices::openUrl(
               QUrl::fromEncoded(ResultActions::FileUrl(native), QUrl::StrictMode))
               ? Opened::Yes
               : Opened::NoApplication;
#endif
}

}  // namespace

results::ResultShell::Opened ResultActions::Open(const std::string& target, std::string& reason) {
    const std::optional<std::string> native = NativeTarget(target);
    if (!native) return Opened::Failed;
    return opener_ ? opener_(*native, reason) : OpenWithDefault(*native, reason);
}

void ResultActions::OpenWith(const std::string& target,
                             std::function<void(Opened opened, const std::string& reason)> done) {
    const std::optional<std::string> native = NativeTarget(target);
    if (!native) {
        done(Opened::Failed, {});
        return;
    }
    qt::OpenWith(owner_, *native, std::move(done));
}

void ResultActions::ShowInFolder(const std::string& target,
                                 std::function<void(bool shown)> shown) {
    ShowItemsInFolder({}, {target}, std::move(shown));
}

void ResultActions::ShowItemsInFolder(const std::string& /*folder*/,
                                      const std::vector<std::string>& targets,
                                      std::function<void(bool shown)> shown) {
    QStringList urls;
    for (const std::string& target : targets) {
        if (const std::optional<std::string> native = NativeTarget(target)) {
            urls.push_back(QString::fromLatin1(FileUrl(*native)));
        }
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (urls.isEmpty() || !bus.isConnected()) {
        shown(false);
        return;
    }
    // The file manager's own call shows the entry selected; asked without waiting for it, so
    // that the window never hangs on a file manager that does not answer. The folder is opened
    // instead only when the call cannot be delivered or the file manager answers with an error
    // (the bus also answers so for a file manager that ends without answering).
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << urls << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kNoTimeout), owner_);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, shown = std::move(shown)] {
                         watcher->deleteLater();
                         shown(!watcher->isError());
                     });
}

void ResultActions::Confirm(const std::string& question, std::function<void(bool yes)> answered) {
    // Window-modal and not waited for, as a problem told.
    auto* box = new QMessageBox(QMessageBox::Question, kFormCaption, FromUtf8(question),
                                QMessageBox::Yes | QMessageBox::No,
                                owner_ ? owner_->window() : nullptr);
    box->setObjectName("ResultQuestion");
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, answered = std::move(answered)](int) {
                         answered(box->clickedButton() == box->button(QMessageBox::Yes));
                     });
    box->open();
}

void ResultActions::Tell(const std::string& message) {
    // Window-modal and not waited for: a run in progress goes on.
    auto* box = new MessageBox(owner_ ? owner_->window() : nullptr, FromUtf8(message),
                               kFormCaption, MessageBox::Warning);
    box->setObjectName("ResultProblem");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace halvory::qt
