// The result list's commands on Linux: copying lines (as text, and as the files themselves for
// a file manager), copying their Linux paths, and the desktop calls that Open and Open
// Containing Folder make (results/result_commands.h decides when). Nothing here runs unless the
// user asked for it. A problem is told in a message box that does not hold up a run.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/result_commands.h"

class QMimeData;
class QWidget;

namespace halvory::qt {

class ResultActions final : public results::ResultShell {
public:
    // The POSIX path a shown line names, or nullopt when it names none.
    using NativePathOf = std::function<std::optional<std::string>(std::string_view line)>;

    // The widget the commands act for: message boxes are shown over its window, and calls
    // still waiting for an answer end with it.
    void SetOwner(QWidget* owner) { owner_ = owner; }
    void SetNativePaths(NativePathOf nativePathOf) { nativePathOf_ = std::move(nativePathOf); }
    // Opens a Linux path with its default application; unset, the desktop's (GIO, else
    // xdg-open). The in-process tests record instead.
    using Opener = std::function<Opened(const std::string& nativePath, std::string& reason)>;
    void SetOpener(Opener opener) { opener_ = std::move(opener); }
    bool HasNativePaths() const { return static_cast<bool>(nativePathOf_); }

    // The lines as shown, one a line, and (with native paths) the files' URLs.
    std::unique_ptr<QMimeData> MimeData(const std::vector<std::string_view>& lines) const;
    void Copy(const std::vector<std::string_view>& lines) const;
    // The lines' Linux paths as text, one a line, each quoted for a shell where it must be.
    void CopyNativePaths(const std::vector<std::string_view>& lines) const;

    // The file URL of a POSIX path, its bytes percent-encoded (a name need not be UTF-8).
    static QByteArray FileUrl(std::string_view nativePath);

    Presence Locate(const std::string& target) override;
    Opened Open(const std::string& target, std::string& reason) override;
    void OpenWith(const std::string& target,
                  std::function<void(Opened opened, const std::string& reason)> done) override;
    void ShowInFolder(const std::string& target, std::function<void(bool shown)> shown) override;
    void ShowItemsInFolder(const std::string& folder, const std::vector<std::string>& targets,
                           std::function<void(bool shown)> shown) override;
    void Confirm(const std::string& question, std::function<void(bool yes)> answered) override;
    void Tell(const std::string& message) override;

private:
    // The POSIX path of a drive path, without a trailing slash but for "/".
    std::optional<std::string> NativeTarget(std::string_view target) const;

    QPointer<QWidget> owner_;
    NativePathOf nativePathOf_;
    Opener opener_;
};

}  // namespace halvory::qt
