/*
 * Packs the given lines into one buffer and builds a format from it on request. A paste enters at
 * retrieveData, which checks the name against formats() and has Render choose Text or Urls; both
 * walk the buffer through ForEachLine. Which formats are offered depends on kind_ and on whether
 * nativeTargetOf_ is set, and Render tests the same two before it makes URLs.
 */
#include "platform/qt/result_mime_data.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include "platform/qt/result_actions.h"
#include "results/result_target.h"
#include "results/shell_quote.h"

namespace halvory::qt {

namespace {

const QString kText = QStringLiteral("text/plain");
const QString kUriList = QStringLiteral("text/uri-list");
// What GNOME's file managers paste files from.
const QString kGnomeFiles = QStringLiteral("x-special/gnome-copied-files");

bool Ascii(std::string_view bytes) {
    for (char c : bytes) {
        // The cast matters where char is signed: 0xC3 would be negative there, and pass as ASCII.
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The bytes as shown: Qt's own decoding puts U+FFFD where they are not UTF-8.
void AppendShown(QByteArray& text, std::string_view bytes) {
    // ASCII bytes are already their own UTF-8, so the way through UTF-16 and back is spared.
    if (Ascii(bytes)) {
        text.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
    } else {
        text += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toUtf8();
    }
}

}  // namespace

ResultMimeData::ResultMimeData(const std::vector<std::string_view>& lines,
                               NativeTargetOf nativeTargetOf, Kind kind)
    : count_(static_cast<std::int64_t>(lines.size())),
      nativeTargetOf_(std::move(nativeTargetOf)),
      kind_(kind) {
    std::size_t size = 0;
    // One more byte a line for its NUL: "ab" and "c" take 3 + 2 = 5.
    for (std::string_view line : lines) size += line.size() + 1;
    lines_.reserve(size);
    for (std::string_view line : lines) {
        lines_ += line;
        lines_ += '\0';
    }
}

template <typename Each>
void ResultMimeData::ForEachLine(Each each) const {
    std::size_t at = 0;
    while (at < lines_.size()) {
        // The constructor ends every line with a NUL, so the search finds one, and an empty line
        // still gives one call with an empty view.
        const std::size_t end = lines_.find('\0', at);
        each(std::string_view(lines_).substr(at, end - at));
        at = end + 1;
    }
}

QStringList ResultMimeData::formats() const {
    if (kind_ == Kind::Lines && nativeTargetOf_) return {kText, kUriList, kGnomeFiles};
    return {kText};
}

bool ResultMimeData::hasFormat(const QString& mimeType) const {
    return formats().contains(mimeType);
}

QByteArray ResultMimeData::Text() const {
    QByteArray text;
    text.reserve(static_cast<qsizetype>(lines_.size()));
    bool first = true;
    ForEachLine([&](std::string_view line) {
        if (kind_ == Kind::Lines) {
            if (!first) text += '\n';
            AppendShown(text, line);
        } else if (const std::optional<std::string> native = nativeTargetOf_(line)) {
            if (!first) text += '\n';
            // Quoted, the word is UTF-8 whatever the name's bytes.
            const std::string word = results::ShellWord(*native);
            text.append(word.data(), static_cast<qsizetype>(word.size()));
        } else {
            // Leaves this line only, with first untouched: if the first of three lines has no
            // path, the text starts at the second, without a blank line before it.
            return;
        }
        first = false;
    });
    return text;
}

QByteArray ResultMimeData::Urls(const QByteArray& head, const QByteArray& end) const {
    QByteArray urls = head;
    ForEachLine([&](std::string_view line) {
        if (const std::optional<std::string> target =
                nativeTargetOf_(results::OpenTarget(line))) {
            urls += ResultActions::FileUrl(*target) + end;
        }
    });
    return urls;
}

QByteArray ResultMimeData::Render(const QString& mimeType) const {
    if (mimeType == kText) return Text();
    if (kind_ != Kind::Lines || !nativeTargetOf_) return {};
    if (mimeType == kUriList) return Urls({}, "\r\n");
    if (mimeType == kGnomeFiles) {
        QByteArray files = Urls("copy\n", "\n");
        // Takes off the newline after the last URL; with no URL at all it is the one after "copy"
        // that goes.
        files.chop(1);
        return files;
    }
    return {};
}

QVariant ResultMimeData::retrieveData(const QString& mimeType, QMetaType type) const {
    // Qt asks for the text as UTF-8 under either name.
    const QString format =
        mimeType == QLatin1String("text/plain;charset=utf-8") ? kText : mimeType;
    if (!hasFormat(format)) return {};
    const QByteArray bytes = Render(format);
    // Only a caller that asks for a QString gets the text decoded; otherwise the bytes go out as
    // they are.
    if (format == kText && type.id() == QMetaType::QString) return QString::fromUtf8(bytes);
    return bytes;
}

}  // namespace halvory::qt
