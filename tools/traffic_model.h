// The Traffic panel's lines: the last kCapacity lines, oldest first. Lines are kept as they came
// and made into text only when a view asks for them, so a long run costs no more than its last
// lines.
#pragma once

#include <QAbstractListModel>

#include <deque>

#include "tools/traffic_recorder.h"

class TrafficModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr size_t kCapacity = TrafficRecorder::kCapacity;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Appends a batch; the oldest lines beyond the capacity go.
    void Append(std::deque<TrafficLine> lines);
    void Clear();
    const std::deque<TrafficLine>& Lines() const { return m_lines; }

private:
    std::deque<TrafficLine> m_lines;
};
