#include "form/dialog_units.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QRawFont>

#include <cstdint>

int MulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const int64_t num = static_cast<int64_t>(a) * b;
    const int64_t den = c;
    const int64_t half = (den < 0 ? -den : den) / 2;
    const bool negative = (num < 0) != (den < 0);
    const int64_t mag = ((num < 0 ? -num : num) + half) / (den < 0 ? -den : den);
    return static_cast<int>(negative ? -mag : mag);
}

// The form's texts are Chinese with English: the desktop's sans-serif as it is chosen for
// Chinese text sets both, so that Latin and Han letters share one face and the widths that
// the template was made for.
QFont DialogFont() {
    QFont font(QStringLiteral("Sans Serif"), 9);
    font.setStyleHint(QFont::SansSerif);
    const QString chinese = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese).familyName();
    if (!chinese.isEmpty()) font.setFamilies({chinese, QStringLiteral("Sans Serif")});
    return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

int UnitsToPixelsX(const DialogBaseUnits& base, int units) { return MulDiv(units, base.cx, 4); }

int UnitsToPixelsY(const DialogBaseUnits& base, int units) { return MulDiv(units, base.cy, 8); }

QRect UnitsToPixels(const DialogBaseUnits& base, int x, int y, int w, int h) {
    return QRect(UnitsToPixelsX(base, x), UnitsToPixelsY(base, y), UnitsToPixelsX(base, w),
                 UnitsToPixelsY(base, h));
}
