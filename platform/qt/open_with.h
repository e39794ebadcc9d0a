// Open With on Linux: the XDG desktop portal's application chooser where a portal answers on the
// session bus (it is handed the open file, so that no name is ever turned into text on the
// way), else a small chooser of our own listing GIO's applications for the file's type. Nothing
// here holds up the window: the portal is asked without waiting and the chooser is not modal
// to the program.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <string>

#include "results/result_commands.h"

namespace halvory::qt {

using OpenWithDone =
    std::function<void(results::ResultShell::Opened opened, const std::string& reason)>;

// Has the user choose an application for the file or folder at a Linux path, then opens it
// with that one; done is called as ResultShell::OpenWith tells, unless `owner` is gone first.
// One at a time: while one is under way another only brings its chooser to the front. A portal
// that does not answer within a few seconds is taken as absent.
void OpenWith(QWidget* owner, const std::string& nativePath, OpenWithDone done);

// One Open With, from the portal's call to the application's launch; ends with its owner, and
// deletes itself once done.
class OpenWithRequest final : public QObject {
    Q_OBJECT

public:
    using Opened = results::ResultShell::Opened;

    OpenWithRequest(QWidget* owner, std::string path, OpenWithDone done)
        : QObject(owner), owner_(owner), path_(std::move(path)), done_(std::move(done)) {}

    void AskPortal();
    // Brings the program's own chooser to the front, when it shows one.
    void Raise();

public slots:
    // The portal's answer, on the request's object.
    void Response(uint response, const QVariantMap& results);

private:
    void Subscribe(const QString& requestPath);
    void Unsubscribe();
    // Asks the portal to drop the request it was slow to answer for.
    void WithdrawPortalRequest();
    void ShowOwnChooser();
    void Finish(Opened opened, const std::string& reason = {});

    QPointer<QWidget> owner_;
    std::string path_;
    OpenWithDone done_;
    QString requestPath_;
    QPointer<QWidget> chooser_;
    bool finished_ = false;
};

}  // namespace halvory::qt
