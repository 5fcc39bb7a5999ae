// Draws the program's artwork and writes it as PNG into the folder given:
//   icon128.png       the application icon, 128 x 128, with alpha
//   ship_outline.png  the ship seen from above that explains the distances A to D, 250 x 120, RGB
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Closed outline of a hull seen from above, bow to the left, so `bow` must be less than `stern`.
// The sides are straight from the stern to the shoulder and curve from there to the tip.
QPainterPath Hull(qreal bow, qreal stern, qreal top, qreal bottom) {
    const qreal mid = (top + bottom) / 2;
    // The bow's length follows the beam: with 16, 30 and 80 the shoulder is at 16 + 50 * 1.2 = 76.
    const qreal shoulder = bow + (bottom - top) * 1.2;
    QPainterPath hull;
    hull.moveTo(bow, mid);
    // The second control point lies level with the shoulder, so the curve runs into the straight
    // side without a corner. The last curve mirrors this one with its points in reverse order.
    hull.cubicTo(bow + (shoulder - bow) * 0.35, top, shoulder - 6, top, shoulder, top);
    hull.lineTo(stern, top);
    hull.lineTo(stern, bottom);
    hull.lineTo(shoulder, bottom);
    hull.cubicTo(shoulder - 6, bottom, bow + (shoulder - bow) * 0.35, bottom, bow, mid);
    hull.closeSubpath();
    return hull;
}

// A dimension line with an arrowhead at each end.
void Arrow(QPainter& p, QPointF from, QPointF to) {
    p.drawLine(from, to);
    const QPointF d = to - from;
    const qreal len = std::hypot(d.x(), d.y());
    // Equal ends have no direction, and the division below would be by zero.
    if (len <= 0) return;
    const QPointF u = d / len;
    const QPointF n(-u.y(), u.x());
    const qreal head = 5;
    // Each direction points from its tip back along the line. For a tip at (16, 98) pointing left,
    // the other corners are (21, 100.5) and (21, 95.5). The caller's pen and brush draw and fill
    // them.
    for (const auto& [tip, dir] : {std::pair{from, u}, std::pair{to, -u}}) {
        QPolygonF tri;
        tri << tip << tip + dir * head + n * (head / 2) << tip + dir * head - n * (head / 2);
        p.drawPolygon(tri);
    }
}

QImage DrawShipOutline() {
    QImage image(250, 120, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // All later positions derive from these. The antenna lies off the centre line (y = 55), so the
    // four distances differ: A is 124, B 60, C 34 and D 16.
    const qreal bow = 16, stern = 200, top = 30, bottom = 80;
    const QPointF antenna(140, 46);

    p.setPen(QPen(QColor(40, 60, 90), 1.6));
    p.setBrush(QColor(214, 228, 242));
    p.drawPath(Hull(bow, stern, top, bottom));
    // The superstructure, aft.
    p.setBrush(QColor(188, 206, 226));
    p.drawRect(QRectF(160, top + 10, 28, bottom - top - 20));

    // Extension lines from the antenna and the hull's extremes to the dimension lines.
    p.setPen(QPen(QColor(120, 120, 120), 0.8, Qt::DashLine));
    // The lines run past the dimension lines they serve: down to 103 for those at y = 98, and
    // right to 226 for the ones at x = 220.
    p.drawLine(QPointF(bow, 60), QPointF(bow, 103));
    p.drawLine(antenna, QPointF(antenna.x(), 103));
    p.drawLine(QPointF(stern, bottom), QPointF(stern, 103));
    p.drawLine(QPointF(stern, top), QPointF(226, top));
    p.drawLine(antenna, QPointF(226, antenna.y()));
    p.drawLine(QPointF(stern, bottom), QPointF(226, bottom));

    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::black);
    Arrow(p, QPointF(bow, 98), QPointF(antenna.x(), 98));    // A: bow to antenna
    Arrow(p, QPointF(antenna.x(), 98), QPointF(stern, 98));  // B: antenna to stern
    Arrow(p, QPointF(220, top), QPointF(220, antenna.y()));  // D: upper side to the antenna's line
    Arrow(p, QPointF(220, antenna.y()), QPointF(220, bottom));  // C: that line to the lower side
    // Drawn after the dashed lines, so the dot covers the point where they meet.
    p.drawEllipse(antenna, 3.5, 3.5);

    QFont letters(QStringLiteral("Sans Serif"), 9, QFont::Bold);
    // Replaces the point size given above, so the letters keep their size in pixels whatever the
    // screen's resolution.
    letters.setPixelSize(12);
    p.setFont(letters);
    // Each letter's box spans the same stretch as its arrow, which centres the letter on it: A is
    // centred at x = 78.
    p.drawText(QRectF(bow, 101, antenna.x() - bow, 16), Qt::AlignCenter, QStringLiteral("A"));
    p.drawText(QRectF(antenna.x(), 101, stern - antenna.x(), 16), Qt::AlignCenter, QStringLiteral("B"));
    p.drawText(QRectF(226, top, 20, antenna.y() - top), Qt::AlignCenter, QStringLiteral("D"));
    p.drawText(QRectF(226, antenna.y(), 20, bottom - antenna.y()), Qt::AlignCenter, QStringLiteral("C"));

    QFont label(QStringLiteral("Sans Serif"));
    label.setPixelSize(11);
    p.setFont(label);
    // The box ends at 48 + 84 = 132, so the right-aligned text stops 8 pixels short of the
    // antenna. The second label uses the same box, 14 pixels lower.
    p.drawText(QRectF(48, antenna.y() - 8, antenna.x() - 56, 16), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("GPS Antenna"));
    p.drawText(QRectF(48, antenna.y() + 6, antenna.x() - 56, 16), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8("(天线)"));
    return image;
}

QImage DrawIcon() {
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; this also leaves the corners outside the rounded tile
    // transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // Sea: a rounded tile.
    QLinearGradient sea(0, 0, 0, 128);
    sea.setColorAt(0, QColor(38, 110, 178));
    sea.setColorAt(1, QColor(14, 52, 104));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 24, 24);

    // The ship from above, bow to the left.
    p.setBrush(Qt::white);
    p.drawPath(Hull(16, 104, 70, 100));
    p.setBrush(QColor(196, 214, 232));
    // Centred on the hull's middle line: 77 + 8 = 85, halfway between 70 and 100.
    p.drawRect(QRectF(80, 77, 16, 16));

    // The antenna and its signal.
    const QPointF mast(72, 62);
    p.setPen(QPen(QColor(255, 176, 32), 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int r = 16; r <= 40; r += 12) {
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // this runs from 45 to 135 degrees and opens upwards. The radii are 16, 28 and 40.
        p.drawArc(QRectF(mast.x() - r, mast.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(mast, QPointF(mast.x(), 84));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 176, 32));
    // Comes after the mast so that it covers the line's upper end.
    p.drawEllipse(mast, 6, 6);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object, which loads the platform plugin as it is
    // constructed. With "offscreen" no display is needed; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is constructed, since Qt takes its own options out of argc and
    // argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmor_draw_artwork OUTPUT_DIR\n");
        return 64;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // QImage::save picks PNG from the file name's suffix. If the icon can't be written, the
    // outline is not tried.
    const bool ok = DrawIcon().save(out.filePath(QStringLiteral("icon128.png"))) &&
                    DrawShipOutline().save(out.filePath(QStringLiteral("ship_outline.png")));
    if (!ok) std::fprintf(stderr, "velmor_draw_artwork: cannot write into %s\n", argv[1]);
    return ok ? 0 : 1;
}
