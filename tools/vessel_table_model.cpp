#include "tools/vessel_table_model.h"

#include <cmath>

#include "ais/on_air_tracker.h"
#include "tools/status_panel.h"
#include "tools/vessel_plot.h"

namespace {

// A ship by its name; any other station says what it is too, as the plot's mark does.
QString NameAndKind(const OnAirVessel& v) {
    QString text = v.name.empty() ? QString::fromUtf8("-") : QString::fromLatin1(v.name.data(), static_cast<qsizetype>(v.name.size()));
    if (v.kind != OnAirStationKind::kClassA && v.kind != OnAirStationKind::kClassB && v.kind != OnAirStationKind::kUnknown) {
        text += QStringLiteral(" (") + VesselPlot::KindText(v.kind) + u')';
    }
    return text;
}

}  // namespace

VesselTableModel::VesselTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void VesselTableModel::Show(const std::vector<const OnAirVessel*>& rows, int64_t nowMs) {
    const int kept = static_cast<int>(std::min(rows.size(), m_rows.size()));
    if (static_cast<int>(m_rows.size()) > kept) {
        beginRemoveRows(QModelIndex(), kept, static_cast<int>(m_rows.size()) - 1);
        m_rows.resize(static_cast<size_t>(kept));
        endRemoveRows();
    }
    // The rows that stay: one notice for the span of those that changed.
    int first = -1, last = -1;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const OnAirVessel& v = *rows[static_cast<size_t>(row)];
        Cells cells = {
            MmsiText(v.mmsi),
            NameAndKind(v),
            v.fromOwn ? QString::number(v.fromOwn->distanceNm, 'f', 2) : QString::fromUtf8("-"),
            v.fromOwn ? QStringLiteral("%1°").arg(std::lround(v.fromOwn->bearingDeg) % 360, 3, 10, QLatin1Char('0')) : QString::fromUtf8("-"),
            AgeText(nowMs - v.lastMs),
        };
        if (row >= kept) {
            if (row == kept) beginInsertRows(QModelIndex(), kept, static_cast<int>(rows.size()) - 1);
            m_rows.push_back(std::move(cells));
            continue;
        }
        if (m_rows[static_cast<size_t>(row)] == cells) continue;
        m_rows[static_cast<size_t>(row)] = std::move(cells);
        if (first < 0) first = row;
        last = row;
    }
    if (static_cast<int>(rows.size()) > kept) endInsertRows();
    if (first >= 0) emit dataChanged(index(first, 0), index(last, kColumns - 1), {Qt::DisplayRole});
}

int VesselTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(m_rows.size()); }

int VesselTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant VesselTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (!index.isValid() || index.row() >= static_cast<int>(m_rows.size()) || index.column() >= kColumns) return {};
    return m_rows[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
}

QVariant VesselTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kColumns) return {};
    static const char* const kTitles[kColumns] = {"MMSI", "Name(船名)", "nm(海里)", "Brg(方位)", "Heard(收到)"};
    return QString::fromUtf8(kTitles[section]);
}

QString VesselTableModel::Cell(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 || column >= kColumns) return {};
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
}
