// The rows of the result list for a QListView: the stored lines, of which the view is told
// about new ones only when they are handed over, so that a burst of appends costs the view one
// update instead of one per line.
#pragma once

#include <QAbstractListModel>
#include <cstdint>
#include <string_view>

#include "platform/qt/line_store.h"

namespace halvory::qt {

class ResultListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    // The line's bytes as stored (a name need not be valid UTF-8).
    static constexpr int LineBytesRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    void Reserve(std::size_t lines, std::size_t bytes) { lines_.Reserve(lines, bytes); }
    void Append(std::string_view line) { lines_.Append(line); }
    void Clear();
    // Every line appended, handed over or not.
    std::int64_t LineCount() const { return lines_.Count(); }
    bool HasNewLines() const { return lines_.Count() > shown_; }
    // Tells the views about the lines appended since the last hand-over.
    void HandOverNewLines();
    std::size_t AllocatedBytes() const { return lines_.AllocatedBytes(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    LineStore lines_;
    int shown_ = 0;  // rows the views know of
};

}  // namespace halvory::qt
