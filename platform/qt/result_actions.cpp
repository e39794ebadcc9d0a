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

#include "platform/results/result_target.h"

namespace halvory::qt {

namespace {

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

bool Exists(const std::string& path) {
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0;
}

// A call to a file manager that does not answer within this is given up for the fallback.
constexpr int kShowItemsTimeoutMs = 5000;

}  // namespace

QByteArray ResultActions::FileUrl(std::string_view nativePath) {
    const QByteArray path(nativePath.data(), static_cast<qsizetype>(nativePath.size()));
    return "file://" + path.toPercentEncoding("/");
}

std::optional<std::string> ResultActions::TargetPath(std::string_view line) const {
    if (!nativePathOf_) return std::nullopt;
    return nativePathOf_(results::OpenTarget(line));
}

std::unique_ptr<QMimeData> ResultActions::MimeData(
    const std::vector<std::string_view>& lines) const {
    auto data = std::make_unique<QMimeData>();
    QString text;
    QByteArray uris;
    QByteArray gnomeFiles = "copy";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += u'\n';
        text += FromUtf8(lines[i]);
        if (const std::optional<std::string> target = TargetPath(lines[i])) {
            const QByteArray url = FileUrl(*target);
            uris += url + "\r\n";
            gnomeFiles += "\n" + url;
        }
    }
    data->setText(text);
    if (!uris.isEmpty()) {
        data->setData("text/uri-list", uris);
        // What GNOME's file managers paste files from.
        data->setData("x-special/gnome-copied-files", gnomeFiles);
    }
    return data;
}

void ResultActions::Copy(const std::vector<std::string_view>& lines) const {
    if (lines.empty()) return;
    QGuiApplication::clipboard()->setMimeData(MimeData(lines).release());
}

void ResultActions::CopyNativePaths(const std::vector<std::string_view>& lines) const {
    if (lines.empty() || !nativePathOf_) return;
    QString text;
    bool first = true;
    for (std::string_view line : lines) {
        const std::optional<std::string> native = nativePathOf_(line);
        if (!native) continue;
        if (!first) text += u'\n';
        text += FromUtf8(*native);
        first = false;
    }
    QGuiApplication::clipboard()->setText(text);
}

void ResultActions::Open(std::string_view line) const {
    const std::optional<std::string> target = TargetPath(line);
    if (!target) {
        ShowProblem(line, "This is not a path Halvory can open.");
        return;
    }
    if (!Exists(*target)) {
        ShowProblem(line, "This file or folder no longer exists.");
        return;
    }
    OpenUrl(FileUrl(*target), line);
}

void ResultActions::OpenContainingFolder(std::string_view line) const {
    const std::optional<std::string> target = TargetPath(line);
    const results::FolderAndItem place = results::ContainingFolder(line);
    std::optional<std::string> folder =
        nativePathOf_ && !place.folder.empty() ? nativePathOf_(place.folder) : std::nullopt;
    while (folder && folder->size() > 1 && folder->back() == '/') folder->pop_back();
    if (!target || !folder) {
        ShowProblem(line, "This is not a path Halvory can open.");
        return;
    }
    if (!Exists(*target)) {
        ShowProblem(line, "This file or folder no longer exists.");
        return;
    }
    const QByteArray folderUrl = FileUrl(*folder);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (place.item.empty() || !bus.isConnected()) {
        OpenUrl(folderUrl, line);
        return;
    }
    // The file manager's own call shows the entry selected; asked without waiting for it, so
    // that the window never hangs on a file manager that does not answer.
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
    call << QStringList{QString::fromLatin1(FileUrl(*target))} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kShowItemsTimeoutMs), owner_);
    const std::string shown(line);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [this, watcher, folderUrl, shown] {
                         watcher->deleteLater();
                         if (watcher->isError()) OpenUrl(folderUrl, shown);
                     });
}

bool ResultActions::OpenUrl(const QByteArray& url, std::string_view line) const {
    if (QDesktopServices::openUrl(QUrl::fromEncoded(url, QUrl::StrictMode))) return true;
    ShowProblem(line, "No application is set up to open it.");
    return false;
}

void ResultActions::ShowProblem(std::string_view line, const QString& problem) const {
    // Window-modal and not waited for: a run in progress goes on.
    auto* box = new QMessageBox(QMessageBox::Warning, "Halvory", FromUtf8(line) + "\n\n" + problem,
                                QMessageBox::Ok, owner_ ? owner_->window() : nullptr);
    box->setObjectName("ResultProblem");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace halvory::qt
