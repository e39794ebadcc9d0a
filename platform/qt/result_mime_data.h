// Copied or dragged result lines, as the clipboard and a drop read them: each format is made
// when a paste or a drop asks for it, from a copy of the lines' bytes taken once, so that a copy
// of a million rows costs their bytes and no more while Halvory holds the clipboard.
//
// As lines: the text as shown (UTF-8, with U+FFFD where a name's bytes are not UTF-8) and, where
// the lines have Linux paths, the files' URLs for file managers, with the exact bytes. As Linux
// paths: each path as a shell word, one a line (results/shell_quote.h).
#pragma once

#include <QMimeData>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvory::qt {

class ResultMimeData final : public QMimeData {
    Q_OBJECT

public:
    enum class Kind { Lines, LinuxPaths };
    // The Linux path of a line (as Linux paths) or of the target it names (as lines).
    using NativeTargetOf = std::function<std::optional<std::string>(std::string_view target)>;

    ResultMimeData(const std::vector<std::string_view>& lines, NativeTargetOf nativeTargetOf,
                   Kind kind);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // The bytes a paste of the format gets; empty for a format not offered.
    QByteArray Render(const QString& mimeType) const;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    template <typename Each>
    void ForEachLine(Each each) const;
    QByteArray Text() const;
    // The files' URLs, each followed by `end`, after `head`.
    QByteArray Urls(const QByteArray& head, const QByteArray& end) const;

    std::string lines_;  // each line ended by a NUL, which no line holds
    std::int64_t count_ = 0;
    NativeTargetOf nativeTargetOf_;
    Kind kind_;
};

}  // namespace halvory::qt
