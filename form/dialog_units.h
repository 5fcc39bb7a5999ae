// Dialog units: a template's places and sizes scale with its font. A horizontal unit is a quarter
// of the font's average character width, a vertical unit an eighth of its height.
#pragma once

#include <QFont>
#include <QRect>

struct DialogBaseUnits {
    int cx = 0;  // average width of the letters A-Z and a-z, in pixels
    int cy = 0;  // character height, in pixels
};

// a * b / c rounded half away from zero; 0 when c is 0.
int MulDiv(int a, int b, int c);

// The font every dialog of the program uses: the desktop's sans-serif at 9 points, in the face
// it takes for Chinese.
QFont DialogFont();

DialogBaseUnits BaseUnitsOf(const QFont& font);

// Each value is converted on its own, as templates are laid out.
int UnitsToPixelsX(const DialogBaseUnits& base, int units);
int UnitsToPixelsY(const DialogBaseUnits& base, int units);
QRect UnitsToPixels(const DialogBaseUnits& base, int x, int y, int w, int h);
