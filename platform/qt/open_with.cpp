#include "platform/qt/open_with.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cerrno>
#include <cstring>

#if HALVORY_HAVE_GIO
#include "platform/qt/desktop_apps.h"
#endif

namespace halvory::qt {

using Opened = OpenWithRequest::Opened;

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// A portal answers the call at once with the request it will answer on (the user's choice comes
// later, as a signal); one that has not within this time is taken as absent. Its request is then
// withdrawn, so that a portal only slow to start shows no second chooser.
constexpr int kPortalAnswerMs = 5000;

// The Open With under way: one at a time.
QPointer<OpenWithRequest>& Active() {
    static QPointer<OpenWithRequest> active;
    return active;
}

#if HALVORY_HAVE_GIO
QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
#endif

QString ParentWindow(QWidget* owner) {
    // The portal places its chooser over this window; only X11's handle needs no export.
    if (!owner || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    return QStringLiteral("x11:") + QString::number(owner->window()->winId(), 16);
}

}  // namespace

void OpenWithRequest::AskPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() ||
        !(bus.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        ShowOwnChooser();
        return;
    }
    // O_PATH: the portal takes the file by what it is, and needs no right to read it.
    const int fd = ::open(path_.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) {
        Finish(Opened::Failed, std::strerror(errno));
        return;
    }
    const QDBusUnixFileDescriptor descriptor(fd);  // holds its own duplicate
    ::close(fd);

    // The portal's answer comes as a signal on a request object whose path follows from our
    // bus name and a token of ours: listened for before asking, so that no answer is missed.
    static unsigned serial = 0;
    const QString token = QStringLiteral("halvory%1").arg(++serial);
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    Subscribe(kPortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token);

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortal, kPortalPath, QStringLiteral("org.freedesktop.portal.OpenURI"),
        QStringLiteral("OpenFile"));
    call << ParentWindow(owner_) << QVariant::fromValue(descriptor)
         << QVariantMap{{QStringLiteral("ask"), true}, {QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kPortalAnswerMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            // No portal, none that offers a chooser, or none that answered in time: ours. A
            // late answer goes nowhere: the call's reply is dropped, its signal no longer heard.
            if (reply.error().type() == QDBusError::NoReply) WithdrawPortalRequest();
            Unsubscribe();
            ShowOwnChooser();
            return;
        }
        // A portal older than handle_token answers on a path of its own choosing.
        const QString path = reply.value().path();
        if (!finished_ && path != requestPath_) {
            Unsubscribe();
            Subscribe(path);
        }
    });
}

void OpenWithRequest::WithdrawPortalRequest() {
    if (requestPath_.isEmpty()) return;
    QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(kPortal, requestPath_, kRequestInterface,
                                       QStringLiteral("Close")),
        QDBus::NoBlock);
}

void OpenWithRequest::Subscribe(const QString& requestPath) {
    requestPath_ = requestPath;
    QDBusConnection::sessionBus().connect(kPortal, requestPath_, kRequestInterface,
                                          QStringLiteral("Response"), this,
                                          SLOT(Response(uint, QVariantMap)));
}

void OpenWithRequest::Unsubscribe() {
    if (requestPath_.isEmpty()) return;
    QDBusConnection::sessionBus().disconnect(kPortal, requestPath_, kRequestInterface,
                                             QStringLiteral("Response"), this,
                                             SLOT(Response(uint, QVariantMap)));
    requestPath_.clear();
}

void OpenWithRequest::Response(uint response, const QVariantMap& /*results*/) {
    Unsubscribe();
    // 0: opened; 1: the user dismissed the chooser, nothing to tell.
    if (response <= 1) {
        Finish(Opened::Yes);
    } else {
        Finish(Opened::Failed, "the desktop's application chooser could not open it");
    }
}

void OpenWithRequest::ShowOwnChooser() {
#if HALVORY_HAVE_GIO
    std::string typeName;
    const std::vector<desktop::Application> applications =
        desktop::ApplicationsFor(path_, typeName);
    if (applications.empty()) {
        Finish(Opened::NoApplication);
        return;
    }
    auto* dialog = new QDialog(owner_ ? owner_->window() : nullptr);
    chooser_ = dialog;
    dialog->setObjectName("OpenWith");
    dialog->setWindowTitle(QStringLiteral("Open With"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    const std::string::size_type slash = path_.rfind('/');
    QString prompt = QStringLiteral("Open \u201C%1\u201D with:")
                         .arg(FromUtf8(slash == std::string::npos ? path_ : path_.substr(slash + 1)));
    if (!typeName.empty()) prompt += QStringLiteral(" (") + FromUtf8(typeName) + QLatin1Char(')');
    auto* label = new QLabel(prompt, dialog);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    auto* list = new QListWidget(dialog);
    list->setObjectName("Applications");
    // Qt's list takes no name from its label: a screen reader would say only "list".
    list->setAccessibleName(prompt);
    int firstUsable = -1;
    for (const desktop::Application& application : applications) {
        QString name = FromUtf8(application.name);
        if (application.isDefault) name += QStringLiteral(" (default)");
        auto* item = new QListWidgetItem(name, list);
        item->setData(Qt::UserRole, QByteArray::fromStdString(application.id));
        if (!application.unusable.empty()) {
            // Shown, so that the user sees why an application they expect cannot be chosen.
            const QString reason =
                QStringLiteral("cannot be used: ") + FromUtf8(application.unusable);
            item->setText(name + QStringLiteral(" — ") + reason);
            item->setToolTip(reason);
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        } else if (firstUsable < 0) {
            firstUsable = list->count() - 1;
        }
    }
    list->setCurrentRow(firstUsable);
    label->setBuddy(list);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Open)->setEnabled(firstUsable >= 0);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(list, &QListWidget::itemActivated, dialog, &QDialog::accept);
    connect(dialog, &QDialog::finished, this, [this, list](int result) {
        if (finished_) return;  // one launch, however many ways the dialog was accepted
        const QListWidgetItem* chosen = list->currentItem();
        if (result != QDialog::Accepted || !chosen || !(chosen->flags() & Qt::ItemIsEnabled)) {
            Finish(Opened::Yes);
            return;
        }
        const desktop::Launch launch =
            desktop::OpenWith(chosen->data(Qt::UserRole).toByteArray().toStdString(), path_);
        Finish(launch.outcome == desktop::Launch::Outcome::Started ? Opened::Yes
               : launch.outcome == desktop::Launch::Outcome::NoApplication
                   ? Opened::NoApplication
                   : Opened::Failed,
               launch.reason);
    });
    // Window-modal, not waited for: a run in progress goes on.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
#else
    Finish(Opened::Failed, "the desktop offers no choice of applications");
#endif
}

void OpenWithRequest::Finish(Opened opened, const std::string& reason) {
    if (finished_) return;
    finished_ = true;
    if (Active() == this) Active() = nullptr;
    deleteLater();
    if (owner_) done_(opened, reason);
}

void OpenWithRequest::Raise() {
    if (!chooser_) return;
    chooser_->raise();
    chooser_->activateWindow();
}

void OpenWith(QWidget* owner, const std::string& nativePath, OpenWithDone done) {
    if (OpenWithRequest* active = Active()) {
        // The user is choosing already (or the portal is about to ask): that choice stands, and
        // no second chooser comes up over it.
        active->Raise();
        done(Opened::Yes, {});
        return;
    }
    auto* request = new OpenWithRequest(owner, nativePath, std::move(done));
    Active() = request;
    request->AskPortal();
}

}  // namespace halvory::qt
