#include "platform/qt/result_list_model.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <limits>

namespace halvory::qt {

void ResultListModel::Clear() {
    beginResetModel();
    lines_.Clear();
    shown_ = 0;
    endResetModel();
}

void ResultListModel::HandOverNewLines() {
    // A view counts rows in an int: lines past that stay stored and counted, but unshown.
    const int total = static_cast<int>(
        std::min<std::int64_t>(lines_.Count(), std::numeric_limits<int>::max()));
    if (total <= shown_) return;
    beginInsertRows(QModelIndex(), shown_, total - 1);
    shown_ = total;
    endInsertRows();
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shown_) return {};
    const std::string_view line = lines_.Line(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // Invalid UTF-8 shows as replacement characters; the stored bytes stay as they are.
        return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    case LineBytesRole:
        return QByteArray(line.data(), static_cast<qsizetype>(line.size()));
    default:
        return {};
    }
}

}  // namespace halvory::qt
