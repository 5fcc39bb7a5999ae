// What a user would see as broken in a laid-out window: a visible widget that reaches outside
// its parent (clipped), one squeezed below the size it asks for at least, or two visible
// siblings that overlap. Each problem is one line naming the widget.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

inline std::string WidgetName(const QWidget* w) {
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
}

inline std::vector<std::string> LayoutProblems(const QWidget& root) {
    std::vector<std::string> problems;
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
