// What a user would see as broken in a laid-out window: a visible widget that reaches outside
// its parent (clipped), one squeezed below the size it asks for at least, two visible siblings
// that overlap, or a heading left apart from what it names. Each problem is one line naming the
// widget.
#pragma once

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

inline std::string WidgetName(const QWidget* w) {
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
}

// A heading is a label whose buddy lies below it: its text must end within a line of the buddy's
// top. A label grown taller than its text draws the text where its alignment says (in the middle,
// unless told otherwise), which is how a heading drifts away from its list.
inline void AddHeadingProblems(const QWidget& root, std::vector<std::string>& problems) {
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        const QWidget* buddy = label->buddy();
        if (buddy == nullptr || !label->isVisible()) continue;
        if (!buddy->isVisible()) {
            problems.push_back(WidgetName(label) + " is shown without " + WidgetName(buddy));
            continue;
        }
        const QRect box = label->contentsRect();
        const int line = label->fontMetrics().height();
        const int textHeight = std::min(box.height(), label->heightForWidth(label->width()) > 0
                                                          ? label->heightForWidth(label->width())
                                                          : label->sizeHint().height());
        int textTop = box.top() + (box.height() - textHeight) / 2;
        if (label->alignment() & Qt::AlignTop) textTop = box.top();
        if (label->alignment() & Qt::AlignBottom) textTop = box.bottom() + 1 - textHeight;
        const int top = label->mapTo(&root, QPoint(0, textTop)).y();
        const int bottom = top + textHeight;
        const int buddyTop = buddy->mapTo(&root, QPoint(0, 0)).y();
        if (buddyTop < bottom) continue;  // beside its buddy, as a form's label is
        if (buddyTop - bottom > line) {
            problems.push_back(WidgetName(label) + " heads " + WidgetName(buddy) + " from " +
                               std::to_string(buddyTop - bottom) + " pixels above it");
        }
    }
}

inline std::vector<std::string> LayoutProblems(const QWidget& root) {
    std::vector<std::string> problems;
    AddHeadingProblems(root, problems);
    const QList<QWidget*> all = root.findChildren<QWidget*>();
    for (const QWidget* w : all) {
        if (!w->isVisible() || w->isWindow()) continue;
        const QWidget* parent = w->parentWidget();
        // Inside views, scroll areas and tab bars the parent scrolls or elides its children.
        if (parent == nullptr || parent->inherits("QAbstractScrollArea") || parent->inherits("QTabBar") ||
            w->inherits("QScrollBar") || parent->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        if (!parent->rect().contains(w->geometry())) problems.push_back(WidgetName(w) + " is clipped by its parent");
        // A widget a layout places must get the least it asks for; the form's own controls sit
        // where its template puts them.
        const QSize least = w->minimumSizeHint();
        if (parent->layout() != nullptr && least.isValid() && (w->width() < least.width() || w->height() < least.height())) {
            problems.push_back(WidgetName(w) + " is " + std::to_string(w->width()) + "x" + std::to_string(w->height()) +
                               ", smaller than the " + std::to_string(least.width()) + "x" + std::to_string(least.height()) +
                               " it needs");
        }
        for (const QWidget* other : all) {
            if (other == w || other->parentWidget() != parent || !other->isVisible() || other->isWindow()) continue;
            if (w < other && w->geometry().intersects(other->geometry()) && !parent->inherits("QGroupBox") &&
                !w->inherits("QGroupBox") && !other->inherits("QGroupBox")) {
                problems.push_back(WidgetName(w) + " overlaps " + WidgetName(other));
            }
        }
    }
    return problems;
}
