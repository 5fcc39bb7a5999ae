// Where the dialog goes when the column beside its form opens: how wide the column is, and where
// the window's frame must move so that the whole frame stays on the screen it is on. The form
// never moves within the window and never shrinks; only the column narrows, and never below its
// least width.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

struct ColumnWidths {
    int natural = 0;  // what the column asks for when the screen has room
    int least = 0;    // narrower than this its texts and panels would not read
};

struct GrownWindow {
    int columnWidth = 0;
    QPoint frameTopLeft;  // where the frame goes; unchanged when it fits where it is
};

// `available`: the screen's area free of panels and docks. `frame`: the window's frame now, and
// `client`: its inside now (the difference is the window manager's decoration, measured, not
// assumed). `form`: the form's width, and `gap` the margin between form and column. The window
// grows sideways only: its height stays as it is.
GrownWindow PlaceGrownWindow(const QRect& available, const QRect& frame, const QSize& client, int form, int gap,
                             const ColumnWidths& column);
