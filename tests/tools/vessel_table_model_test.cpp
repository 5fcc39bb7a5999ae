// The Status panel's table model: a refresh tells the view which rows changed, came or went, and
// never resets it, so that a couple of thousand stations do not relayout the table on each tick.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <vector>

#include "ais/on_air_tracker.h"
#include "tools/vessel_table_model.h"

namespace {

OnAirVessel Ship(uint32_t mmsi, double nm, int64_t lastMs) {
    OnAirVessel v;
    v.mmsi = mmsi;
    v.kind = OnAirStationKind::kClassA;
    v.name = "SHIP " + std::to_string(mmsi % 1000);
    v.lastMs = lastMs;
    v.fromOwn = GreatCircle{nm, 90.0};
    return v;
}

std::vector<const OnAirVessel*> Pointers(const std::vector<OnAirVessel>& ships) {
    std::vector<const OnAirVessel*> out;
    for (const OnAirVessel& v : ships) out.push_back(&v);
    return out;
}

TEST(VesselTableModel, UpdatesInPlaceAndNeverResets) {
    VesselTableModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    std::vector<OnAirVessel> ships;
    for (uint32_t i = 0; i < 2000; ++i) ships.push_back(Ship(413000000 + i, 0.01 * i, 0));
    model.Show(Pointers(ships), 500);
    ASSERT_EQ(model.rowCount(), 2000);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.Cell(1999, 0), QStringLiteral("413001999"));
    EXPECT_EQ(model.Cell(1999, 1), QStringLiteral("SHIP 999"));
    EXPECT_EQ(model.Cell(1999, 2), QStringLiteral("19.99"));
    EXPECT_EQ(model.Cell(1999, 3), QString::fromUtf8("090°"));
    EXPECT_EQ(model.Cell(1999, 4), QStringLiteral("now"));

    // Nothing changed: not a notice. One ship moved: that row only.
    model.Show(Pointers(ships), 900);
    EXPECT_EQ(changed.count(), 0);
    ships[700].fromOwn->distanceNm = 7.5;
    model.Show(Pointers(ships), 900);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 700);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 700);
    EXPECT_EQ(model.Cell(700, 2), QStringLiteral("7.50"));

    // Fewer rows: those past the end go, the others stay as they were.
    ships.resize(1500);
    model.Show(Pointers(ships), 900);
    EXPECT_EQ(model.rowCount(), 1500);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.Cell(1500, 0), QString());
}

}  // namespace
