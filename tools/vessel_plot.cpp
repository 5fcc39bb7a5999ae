#include "tools/vessel_plot.h"

#include "tools/status_panel.h"

#include "presentation/plot_geometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Older than this is drawn faded: the station may have moved on.
constexpr int64_t kFadeMs = 3 * 60'000;
// Within this many pixels of a mark, the pointer names it.
constexpr double kPickPx = 10;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

// A kind without wording of its own falls out of the switch and reads as plain "station".
QString VesselPlot::KindText(OnAirStationKind kind) {
    switch (kind) {
        case OnAirStationKind::kClassA: return QStringLiteral("class A");
        case OnAirStationKind::kClassB: return QStringLiteral("class B");
        case OnAirStationKind::kBaseStation: return QStringLiteral("base station");
        case OnAirStationKind::kAidToNavigation: return QStringLiteral("aid to navigation");
        case OnAirStationKind::kSarAircraft: return QStringLiteral("SAR aircraft");
        case OnAirStationKind::kSart: return QStringLiteral("AIS-SART");
        case OnAirStationKind::kLongRange: return QStringLiteral("long-range report");
        case OnAirStationKind::kUnknown: break;
    }
    return QStringLiteral("station");
}

namespace {

QColor KindColour(OnAirStationKind kind) {
    switch (kind) {
        case OnAirStationKind::kClassA: return QColor(0x1f, 0x5f, 0xbf);
        case OnAirStationKind::kClassB: return QColor(0x1f, 0x8f, 0x3f);
        case OnAirStationKind::kBaseStation: return QColor(0x6f, 0x3f, 0x9f);
        case OnAirStationKind::kAidToNavigation: return QColor(0xbf, 0x7f, 0x00);
        case OnAirStationKind::kSarAircraft: return QColor(0x00, 0x7f, 0x8f);
        case OnAirStationKind::kSart: return QColor(0xd0, 0x00, 0x00);
        case OnAirStationKind::kLongRange:
        case OnAirStationKind::kUnknown: break;
    }
    return QColor(0x55, 0x55, 0x55);
}

// Two decimals below 10 and one from there on: 1.234 gives 1.23, 12.34 gives 12.3.
QString Nm(double nm) { return QString::number(nm, 'f', nm < 10 ? 2 : 1); }

// A station's mark, centred on `at`: its shape says its kind (a colour alone would not do).
void DrawMark(QPainter& p, QPointF at, OnAirStationKind kind, double s) {
    // The caller sets the pen, which gives the colour; s is the reach from the centre in pixels.
    // The factors 0.87 and 0.5 are about the sine and cosine of 60 degrees, which makes the
    // triangles equilateral. With the painter's default empty brush, the shapes stay open unless
    // filled explicitly.
    QPainterPath path;
    switch (kind) {
        case OnAirStationKind::kClassA:  // a filled triangle
            path.moveTo(at + QPointF(0, -s));
            path.lineTo(at + QPointF(s * 0.87, s * 0.5));
            path.lineTo(at + QPointF(-s * 0.87, s * 0.5));
            path.closeSubpath();
            // Filling with the pen's colour carries its alpha along, so an old class A mark fades
            // inside as well as at its edge.
            p.fillPath(path, p.pen().color());
            p.drawPath(path);
            return;
        case OnAirStationKind::kClassB:  // an open triangle
            path.moveTo(at + QPointF(0, -s));
            path.lineTo(at + QPointF(s * 0.87, s * 0.5));
            path.lineTo(at + QPointF(-s * 0.87, s * 0.5));
            path.closeSubpath();
            p.drawPath(path);
            return;
        case OnAirStationKind::kBaseStation:  // a square
            p.drawRect(QRectF(at.x() - s * 0.7, at.y() - s * 0.7, s * 1.4, s * 1.4));
            return;
        case OnAirStationKind::kAidToNavigation:  // a diamond
            path.moveTo(at + QPointF(0, -s));
            path.lineTo(at + QPointF(s, 0));
            path.lineTo(at + QPointF(0, s));
            path.lineTo(at + QPointF(-s, 0));
            path.closeSubpath();
            p.drawPath(path);
            return;
        case OnAirStationKind::kSarAircraft:  // a plus
            p.drawLine(at + QPointF(-s, 0), at + QPointF(s, 0));
            p.drawLine(at + QPointF(0, -s), at + QPointF(0, s));
            return;
        case OnAirStationKind::kSart:  // a circle with a cross
            p.drawEllipse(at, s, s);
            p.drawLine(at + QPointF(-s * 0.7, -s * 0.7), at + QPointF(s * 0.7, s * 0.7));
            p.drawLine(at + QPointF(-s * 0.7, s * 0.7), at + QPointF(s * 0.7, -s * 0.7));
            return;
        case OnAirStationKind::kLongRange:
        case OnAirStationKind::kUnknown: break;
    }
    p.drawEllipse(at, s * 0.6, s * 0.6);  // a small circle
}

}  // namespace

VesselPlot::VesselPlot(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusPlot"));
    setAccessibleName(QString::fromUtf8("Vessels around (附近船舶图)"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would come only while a button is held, and hovering could not
    // name a station.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Layouts ask heightForWidth only when the size policy says so; this is what keeps the plot
    // square where the layout allows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setToolTip(QString::fromUtf8("Arrow keys: next station; + and -: scale; 0: fit what is heard (方向键选择，+/- 缩放)"));
}

QSize VesselPlot::sizeHint() const { return {240, 240}; }
QSize VesselPlot::minimumSizeHint() const { return {150, 150}; }

double VesselPlot::FitRange(double farthestNm) { return PlotFitRange(farthestNm); }

// The bearing is rounded first and then wrapped, so 359.6 reads 000° and not 360°.
QString VesselPlot::Describe(const Mark& mark) {
    QString text = QStringLiteral("MMSI %1").arg(mark.mmsi, 9, 10, QLatin1Char('0'));
    if (!mark.name.empty()) text += u' ' + QString::fromLatin1(mark.name.data(), static_cast<qsizetype>(mark.name.size()));
    text += QStringLiteral(", %1 nm %2°, %3, ")
                .arg(Nm(mark.distanceNm))
                .arg(std::lround(mark.bearingDeg) % 360, 3, 10, QLatin1Char('0'))
                .arg(KindText(mark.kind));
    return text + AgeText(mark.ageMs);
}

void VesselPlot::Show(const OnAirSnapshot& snapshot, const std::vector<const OnAirVessel*>& stations) {
    m_hasOwn = snapshot.own && snapshot.own->hasFix && snapshot.gps == GpsState::kFix;
    m_reception = snapshot.reception;
    m_marks.clear();
    for (const OnAirVessel* v : stations) {
        // A position farther than any VHF reaches is a wrong one: the table lists it, the plot
        // and its scale leave it out, as the reception check does.
        if (!m_hasOwn || !v->fromOwn || v->fromOwn->distanceNm > kReceptionMaxNm) continue;
        m_marks.push_back({v->mmsi, v->name, v->kind, v->fromOwn->distanceNm, v->fromOwn->bearingDeg, v->cog, v->sog,
                           snapshot.nowMs - v->lastMs});
    }
    if (m_auto) m_rangeNm = FitRange(m_marks.empty() ? 0.0 : m_marks.back().distanceNm);
    Announce();
    update();
}

// Looks the MMSI up in the current marks. A named station that drops out gives none, but m_named
// keeps it, so the name returns if a later snapshot brings the station back.
std::optional<VesselPlot::Mark> VesselPlot::Named() const {
    if (!m_named) return std::nullopt;
    for (const Mark& m : m_marks) {
        if (m.mmsi == *m_named) return m;
    }
    return std::nullopt;
}

double VesselPlot::Radius() const {
    const int side = std::min(width(), height());
    // Leaves a text line and a small gap outside the ring for the N. A 240 pixel square with a 16
    // pixel font gives 120 - 16 - 4 = 100. The floor of 10 keeps the radius positive in a tiny
    // widget.
    return std::max(side / 2.0 - fontMetrics().height() - 4, 10.0);
}

QPointF VesselPlot::Place(double distanceNm, double bearingDeg) const {
    const PlotOffset at = PlotPlace(distanceNm, bearingDeg, Radius(), m_rangeNm);
    return QPointF(width() / 2.0 + at.x, height() / 2.0 + at.y);
}

void VesselPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().base());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = Radius();
    const QColor text = palette().color(QPalette::Text);
    const QColor faint = palette().color(QPalette::Mid);

    // North up, said at the top.
    p.setPen(text);
    p.drawText(QRectF(centre.x() - 20, centre.y() - radius - fontMetrics().height() - 2, 40, fontMetrics().height()),
               Qt::AlignCenter, QStringLiteral("N"));
    if (!m_hasOwn) {
        p.setPen(QPen(faint, 1, Qt::DashLine));
        p.drawEllipse(centre, radius, radius);
        p.setPen(text);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromUtf8("No own position: no distances to draw\n(无本船位置)"));
        return;
    }

    // The reception check: each sector's farthest report, as the outline of what is heard.
    bool anyReport = false;
    for (const ReceptionSector& s : m_reception.sectors) anyReport = anyReport || s.reports > 0;
    if (m_reception.hasOwnPosition && anyReport) {
        QPainterPath heard;
        heard.moveTo(centre);
        for (const ReceptionSector& s : m_reception.sectors) {
            const double r = PlotSectorRadius(s.farthestNm, radius, m_rangeNm);
            const QRectF box(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
            // Qt's angles run counter-clockwise from three o'clock; bearings clockwise from north.
            heard.arcTo(box, 90.0 - s.fromDeg, -(s.toDeg - s.fromDeg));
        }
        heard.closeSubpath();
        QColor fill(0x3f, 0x9f, 0xdf, 40);
        p.fillPath(heard, fill);
        p.setPen(QPen(QColor(0x3f, 0x9f, 0xdf, 140), 1));
        p.drawPath(heard);
    }

    // Range rings, each with its distance.
    for (int q = 1; q <= kPlotRings; ++q) {
        const double r = radius * q / kPlotRings;
        p.setPen(QPen(faint, 1, q == kPlotRings ? Qt::SolidLine : Qt::DotLine));
        p.drawEllipse(centre, r, r);
        if (q % 2 == 0) {
            p.setPen(text);
            const double nm = m_rangeNm * q / kPlotRings;
            p.drawText(centre + QPointF(r * 0.71 + 2, -r * 0.71 - 2), QString::number(nm, 'g', 4) + QStringLiteral(" nm"));
        }
    }
    // Own position.
    p.setPen(QPen(text, 2));
    p.drawLine(centre + QPointF(-5, 0), centre + QPointF(5, 0));
    p.drawLine(centre + QPointF(0, -5), centre + QPointF(0, 5));

    const std::optional<Mark> named = Named();
    for (const Mark& m : m_marks) {
        if (m.distanceNm > m_rangeNm) continue;  // beyond the scale the keyboard chose
        QColor colour = KindColour(m.kind);
        if (m.ageMs > kFadeMs) colour.setAlpha(70);
        const QPointF at = Place(m.distanceNm, m.bearingDeg);
        p.setPen(QPen(colour, 1.5));
        DrawMark(p, at, m.kind, 4.5);
        // The course as a short vector, longer the faster.
        if (m.cog >= 0 && m.cog < 360 && m.sog > 0.2 && m.sog < kAisSogNotAvailable) {
            const double length = 6 + std::min(m.sog, 30.0) / 30.0 * 14;
            const double a = Radians(m.cog);
            p.drawLine(at, at + QPointF(length * std::sin(a), -length * std::cos(a)));
        }
    }
    if (named && named->distanceNm <= m_rangeNm) {
        const QPointF at = Place(named->distanceNm, named->bearingDeg);
        p.setPen(QPen(text, 1));
        p.drawEllipse(at, 8, 8);
        const QString label = Describe(*named);
        const QRectF box = fontMetrics().boundingRect(label).toRectF().adjusted(-3, -2, 3, 2);
        QPointF corner(at.x() + 10, at.y() - box.height() - 4);
        corner.setX(std::clamp(corner.x(), 0.0, std::max(width() - box.width(), 0.0)));
        corner.setY(std::clamp(corner.y(), 0.0, std::max(height() - box.height(), 0.0)));
        const QRectF place(corner, box.size());
        p.fillRect(place, palette().toolTipBase());
        p.setPen(palette().color(QPalette::ToolTipText));
        p.drawText(place, Qt::AlignCenter, label);
    }
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// The index must be valid in the current m_marks; only the MMSI is kept, because the next Show may
// reorder the list.
void VesselPlot::Name(std::optional<size_t> index, bool byKeyboard) {
    const std::optional<uint32_t> before = m_named;
    m_named = index ? std::optional<uint32_t>(m_marks[*index].mmsi) : std::nullopt;
    // The arrow keys also reach stations beyond the scale, so the scale widens to show the chosen
    // one and stops fitting itself. The pointer skips such stations and never changes the scale.
    if (byKeyboard && index && m_marks[*index].distanceNm > m_rangeNm) {
        m_auto = false;
        m_rangeNm = FitRange(m_marks[*index].distanceNm);
    }
    // Pointer moves that leave the name unchanged cost no repaint. A key press goes through
    // regardless, as it may have changed the range.
    if (before != m_named || byKeyboard) {
        Announce();
        update();
    }
}

void VesselPlot::Announce() {
    const std::optional<Mark> named = Named();
    QString description;
    if (!m_hasOwn) {
        description = QString::fromUtf8("No own position (无本船位置)");
    } else {
        description = QStringLiteral("%1 stations, outer ring %2 nm").arg(m_marks.size()).arg(m_rangeNm);
        if (named) description += QStringLiteral("; ") + Describe(*named);
    }
    // Set only on a real change, so assistive technology is not notified again about the same
    // text.
    if (accessibleDescription() != description) setAccessibleDescription(description);
}

void VesselPlot::keyPressEvent(QKeyEvent* event) {
    const std::optional<Mark> named = Named();
    std::optional<size_t> at;
    for (size_t i = 0; named && i < m_marks.size(); ++i) {
        if (m_marks[i].mmsi == named->mmsi) at = i;
    }
    switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
            if (!m_marks.empty()) Name(at ? (*at + 1) % m_marks.size() : 0, true);
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
            if (!m_marks.empty()) Name(at ? (*at + m_marks.size() - 1) % m_marks.size() : m_marks.size() - 1, true);
            return;
        case Qt::Key_Plus:
        case Qt::Key_Equal:
        case Qt::Key_Minus: {
            const bool in = event->key() != Qt::Key_Minus;
            const std::span<const double> ranges = PlotRanges();
            const auto range = std::find(ranges.begin(), ranges.end(), m_rangeNm);
            if (in && range != ranges.begin()) m_rangeNm = *(range - 1);
            if (!in && range != ranges.end() && range + 1 != ranges.end()) m_rangeNm = *(range + 1);
            m_auto = false;
            Announce();
            update();
            return;
        }
        case Qt::Key_0:
        case Qt::Key_Home:
            m_auto = true;
            m_rangeNm = FitRange(m_marks.empty() ? 0.0 : m_marks.back().distanceNm);
            Announce();
            update();
            return;
        case Qt::Key_Escape:
            if (m_named) {
                Name(std::nullopt, true);
                return;
            }
            break;
        default: break;
    }
    QWidget::keyPressEvent(event);
}

void VesselPlot::mouseMoveEvent(QMouseEvent* event) {
    std::optional<size_t> nearest;
    double best = kPickPx;
    for (size_t i = 0; i < m_marks.size(); ++i) {
        // Marks beyond the scale are not painted, so the pointer must not find them.
        if (m_marks[i].distanceNm > m_rangeNm) continue;
        const QPointF d = Place(m_marks[i].distanceNm, m_marks[i].bearingDeg) - event->position();
        const double distance = std::hypot(d.x(), d.y());
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    // Away from any mark this passes no index, which also clears a name chosen by keyboard.
    Name(nearest, false);
}

void VesselPlot::leaveEvent(QEvent* event) {
    // The pointer can no longer be on a mark, so the name and its label go.
    Name(std::nullopt, false);
    QWidget::leaveEvent(event);
}
