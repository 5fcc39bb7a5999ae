// The controls of a dialog made from its template, addressed by control ID.
#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class FormControls {
public:
    void Add(int id, QWidget* control);

    // The control with this ID; nullptr for an unknown ID and for IDC_STATIC, which names many.
    QWidget* Item(int id) const;
    // Every control, in template order.
    const std::vector<QWidget*>& All() const { return m_controls; }
    // The first control in template order that Tab can reach.
    QWidget* FirstTabStop() const;

private:
    std::vector<QWidget*> m_controls;
};

// The numeric ID a control carries (property "controlId"), or 0 for a widget without one.
int ControlIdOf(const QWidget* control);

// A control's text as the window text: an edit's or combo box's text, a button's caption, a
// label's text or a group box's title.
QString ControlText(const QWidget* control);
void SetControlText(QWidget* control, const QString& text);
