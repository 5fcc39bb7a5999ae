#include "tools/window_placement.h"

#include <algorithm>

namespace {

// The start of a span of `length` inside [low, high): moved back just as far as it must go to end
// in the area, and never before its start (a span longer than the area starts where the area does).
int KeepInside(int start, int length, int low, int high) { return std::max(std::min(start, high - length), low); }

}  // namespace

GrownWindow PlaceGrownWindow(const QRect& available, const QRect& frame, const QSize& client, int form, int gap,
                             const ColumnWidths& column) {
    const int decorationX = std::max(frame.width() - client.width(), 0);
    const int room = available.width() - decorationX - form - gap;
    GrownWindow grown;
    grown.columnWidth = std::clamp(room, std::min(column.least, column.natural), column.natural);
    const int width = decorationX + form + gap + grown.columnWidth;
    grown.frameTopLeft = QPoint(KeepInside(frame.x(), width, available.left(), available.left() + available.width()),
                                KeepInside(frame.y(), frame.height(), available.top(), available.top() + available.height()));
    return grown;
}
