#include "tools/traffic_model.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <iterator>

#include "tools/traffic_text.h"

// The list is flat: a valid parent is itself a line and has no children.
int TrafficModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant TrafficModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<size_t>(index.row()) >= m_lines.size()) return {};
    const TrafficLine& line = m_lines[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return TrafficLineText(line);
        case Qt::ForegroundRole:
            if (TrafficLineFlagged(line)) return QBrush(QColor(0xB0, 0x20, 0x20));
            if (line.direction == TrafficDirection::kSent) return QBrush(QColor(0x10, 0x40, 0x90));
            if (line.direction == TrafficDirection::kNote) return QBrush(QColor(0x60, 0x60, 0x60));
            return {};
        // An answer to the console's sentence stands out however narrow the panel: its mark is
        // at the end of the line.
        case Qt::BackgroundRole:
            if (line.answer) return QBrush(QColor(0xDD, 0xF2, 0xDD));
            return {};
        default: return {};
    }
}

void TrafficModel::Append(std::deque<TrafficLine> lines) {
    // An empty batch would announce an insert whose last row comes before its first.
    if (lines.empty()) return;
    // A batch larger than the whole capacity keeps only its own newest lines.
    if (lines.size() > kCapacity) lines.erase(lines.begin(), lines.begin() + static_cast<long>(lines.size() - kCapacity));
    // With 9,990 lines held and 30 arriving, overflow is 20: rows 0 to 19 go, and the new lines
    // become rows 9,970 to 9,999. The trim above keeps overflow from exceeding the lines held.
    const size_t overflow = m_lines.size() + lines.size() > kCapacity ? m_lines.size() + lines.size() - kCapacity : 0;
    if (overflow > 0) {
        beginRemoveRows({}, 0, static_cast<int>(overflow) - 1);
        m_lines.erase(m_lines.begin(), m_lines.begin() + static_cast<long>(overflow));
        endRemoveRows();
    }
    const int first = static_cast<int>(m_lines.size());
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    std::move(lines.begin(), lines.end(), std::back_inserter(m_lines));
    endInsertRows();
}

void TrafficModel::Clear() {
    beginResetModel();
    m_lines.clear();
    endResetModel();
}
