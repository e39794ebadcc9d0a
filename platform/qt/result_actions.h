// What the result list's commands do with the lines they act on: copy them (as text, and as the
// files themselves for a file manager), copy their Linux paths, open a result with the
// desktop's default application and show it in its folder. Nothing here runs unless the user
// asked for it. A result that is gone, or that nothing can open, is reported in a message box
// that does not hold up a run.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QUrl;
class QWidget;

namespace halvory::qt {

class ResultActions {
public:
    // The POSIX path a shown line names, or nullopt when it names none.
    using NativePathOf = std::function<std::optional<std::string>(std::string_view line)>;

    // The widget the commands act for: message boxes are shown over its window, and calls
    // still waiting for an answer end with it.
    void SetOwner(QWidget* owner) { owner_ = owner; }
    void SetNativePaths(NativePathOf nativePathOf) { nativePathOf_ = std::move(nativePathOf); }
    bool HasNativePaths() const { return static_cast<bool>(nativePathOf_); }

    // The lines as shown, one a line, and (with native paths) the files' URLs.
    std::unique_ptr<QMimeData> MimeData(const std::vector<std::string_view>& lines) const;
    void Copy(const std::vector<std::string_view>& lines) const;
    // The lines' Linux paths as text, one a line.
    void CopyNativePaths(const std::vector<std::string_view>& lines) const;
    void Open(std::string_view line) const;
    // Shows the folder holding the line's entry with the entry selected where the desktop's
    // file manager can, else opens the folder.
    void OpenContainingFolder(std::string_view line) const;

    // The file URL of a POSIX path, its bytes percent-encoded (a name need not be UTF-8).
    static QByteArray FileUrl(std::string_view nativePath);

private:
    // The POSIX path of the file or folder the line names ("\." and "\.." resolved).
    std::optional<std::string> TargetPath(std::string_view line) const;
    // Opens the URL with the default application; false, after a message, when it cannot.
    bool OpenUrl(const QByteArray& url, std::string_view line) const;
    void ShowProblem(std::string_view line, const QString& problem) const;

    QPointer<QWidget> owner_;
    NativePathOf nativePathOf_;
};

}  // namespace halvory::qt
