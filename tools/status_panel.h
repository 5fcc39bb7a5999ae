// The Status panel: the installation check beside the Traffic panel. From what the unit says on
// the air it shows whether there is a GPS fix and where, the MMSI and name the unit transmits
// against the record's (marked when they differ), the ships heard in the last minutes with their
// distance and bearing, messages a minute, and the active alarms and recent texts. Everything
// carries its age; nothing too old is shown as current.
//
// The ships heard are drawn on a plot (VesselPlot) beside the table, from the same snapshot, with
// the reception check in words under it.
//
// It reads the feed's latest published state on a timer and never blocks the receive thread.
// While it is open (even behind another tab) it keeps receiving on (DialogLink::KeepReceiving),
// since the loop stops by itself after a silence and the unit's own reports come only every few
// seconds.
#pragma once

#include <QTimer>
#include <QWidget>

#include "ais/on_air_tracker.h"

class QLabel;
class QListWidget;
class QTableView;
class VesselTableModel;
class StatusFeed;
class DialogLink;
class VesselPlot;

class StatusPanel : public QWidget {
    Q_OBJECT
public:
    StatusPanel(DialogLink& dlg, StatusFeed& feed, QWidget* parent);

    // Redraws from the latest state now (the timer does it twice a second while open).
    void Refresh();
    // Open: refreshing and keeping the receive loop on, whether its tab is in front or not.
    void SetOpen(bool open);
    bool IsOpen() const { return m_timer.isActive(); }

    // What the panel shows, for tests and the accessibility bus alike.
    QLabel* GpsLabel() const { return m_gps; }
    QLabel* PositionLabel() const { return m_position; }
    QLabel* SentMmsiLabel() const { return m_sentMmsi; }
    QLabel* RecordMmsiLabel() const { return m_recordMmsi; }
    QLabel* MmsiMarkLabel() const { return m_mmsiMark; }
    QLabel* SentNameLabel() const { return m_sentName; }
    QLabel* RecordNameLabel() const { return m_recordName; }
    QLabel* NameMarkLabel() const { return m_nameMark; }
    QLabel* RateLabel() const { return m_rate; }
    QLabel* ReceptionLabel() const { return m_reception; }
    // "2153 heard, 1000 shown（共收到 2153，显示 1000）" above the table, or "12 heard（共收到 12）".
    QLabel* StationsLabel() const { return m_stations; }
    VesselPlot* Plot() const { return m_plot; }
    QTableView* Vessels() const { return m_vessels; }
    // The table's rows and a cell's text (column 0 MMSI, 1 name, 2 nm, 3 bearing, 4 heard).
    int VesselRows() const;
    QString VesselCell(int row, int column) const;
    QListWidget* Alerts() const { return m_alerts; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Tick();
    void ShowOwn(const OnAirSnapshot& s);
    // Fills the table and returns the stations it lists, nearest first.
    std::vector<const OnAirVessel*> ShowVessels(const OnAirSnapshot& s);
    void ShowAlerts(const OnAirSnapshot& s);

    DialogLink& m_dlg;
    StatusFeed& m_feed;
    QTimer m_timer;
    QLabel* m_gps = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_sentMmsi = nullptr;
    QLabel* m_recordMmsi = nullptr;
    QLabel* m_mmsiMark = nullptr;
    QLabel* m_sentName = nullptr;
    QLabel* m_recordName = nullptr;
    QLabel* m_nameMark = nullptr;
    QLabel* m_rate = nullptr;
    QLabel* m_reception = nullptr;
    QLabel* m_stations = nullptr;
    VesselPlot* m_plot = nullptr;
    QTableView* m_vessels = nullptr;
    VesselTableModel* m_vesselModel = nullptr;
    QListWidget* m_alerts = nullptr;
};

// An MMSI in its nine digits.
QString MmsiText(uint32_t mmsi);
// How long ago, in a few characters: "now", "12 s ago", "3 min ago", "2 h ago".
QString AgeText(int64_t ms);
// Whether a name as the record holds it (code page 936) is what AIS transmits for it: six-bit
// text has capitals only and drops trailing spaces.
bool SameOnAirName(const QString& recordName, const std::string& sentName);
// How many stations were heard and how many of them the table shows.
QString StationsShownText(const OnAirSnapshot& snapshot, size_t shown);
