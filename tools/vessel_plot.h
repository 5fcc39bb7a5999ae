// The vessels around, as a picture: own position at the centre, north up, range rings with their
// distances, each station heard at its distance and bearing with its course as a short vector,
// its kind told apart by its mark (Class A, Class B, base station, aid to navigation, SAR
// aircraft, AIS-SART), old reports faded. The scale fits what is heard and the keyboard changes
// it (+ and - step, 0 fits again); the arrow keys go from station to station, nearest first, and
// the station under the pointer or the keyboard is named with its MMSI, name and age. The
// reception check's farthest report of each sector is drawn as the outline of what is heard.
// Without an own position it says so and draws no distances.
//
// It draws the same snapshot as the Status panel's table, which stays the text alternative.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ais/on_air_tracker.h"

class VesselPlot : public QWidget {
    Q_OBJECT
public:
    // One station as drawn.
    struct Mark {
        uint32_t mmsi = 0;
        std::string name;
        OnAirStationKind kind = OnAirStationKind::kUnknown;
        double distanceNm = 0, bearingDeg = 0;
        double cog = kAisCogNotAvailable, sog = kAisSogNotAvailable;
        int64_t ageMs = 0;
    };

    explicit VesselPlot(QWidget* parent = nullptr);

    // Of `stations` (the table's, nearest first, from `snapshot`), those that have a distance from
    // the own position, in their order.
    void Show(const OnAirSnapshot& snapshot, const std::vector<const OnAirVessel*>& stations);

    // What is drawn, for tests and the accessibility bus alike.
    bool HasOwnPosition() const { return m_hasOwn; }
    const std::vector<Mark>& Marks() const { return m_marks; }  // nearest first
    double RangeNm() const { return m_rangeNm; }                 // the outer ring
    bool AutoRange() const { return m_auto; }
    // The station named now (pointer or keyboard), or none.
    std::optional<Mark> Named() const;
    // Where a station is drawn, in the widget's coordinates.
    QPointF Place(double distanceNm, double bearingDeg) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

    // "MMSI 412345678 PACIFIC DAWN, 1.23 nm 093°, class A, 12 s ago"
    static QString Describe(const Mark& mark);
    // "class A", "base station", "AIS-SART", ...
    static QString KindText(OnAirStationKind kind);
    // The ring distances that fit `farthestNm`: 0.5, 1, 2, 3, 5, 10, ... 200 nm.
    static double FitRange(double farthestNm);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Name(std::optional<size_t> index, bool byKeyboard);
    void Announce();
    double Radius() const;

    std::vector<Mark> m_marks;
    ReceptionReport m_reception;
    bool m_hasOwn = false;
    bool m_auto = true;
    double m_rangeNm = 1;
    // The named station, kept by MMSI across refreshes.
    std::optional<uint32_t> m_named;
};
