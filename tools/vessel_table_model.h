// The Status panel's table of stations heard, as a model updated in place: each refresh compares
// the rows it is given, in the order shown, with those shown, and tells the view only which cells
// changed and which rows came or went at the end. With a couple of thousand stations heard, a
// table refilled on each tick (or a reset model) costs the view its whole layout twice a second.
#pragma once

#include <QAbstractTableModel>

#include <array>
#include <cstdint>
#include <vector>

struct OnAirVessel;

class VesselTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 5;  // MMSI, name, distance, bearing, heard

    explicit VesselTableModel(QObject* parent = nullptr);

    // The rows to show now, in their order, with their ages as of `nowMs`.
    void Show(const std::vector<const OnAirVessel*>& rows, int64_t nowMs);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A cell's text, for tests and the accessibility bus; empty outside the table.
    QString Cell(int row, int column) const;

private:
    using Cells = std::array<QString, kColumns>;
    std::vector<Cells> m_rows;
};
