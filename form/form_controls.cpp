/*
 * Keeps a dialog's controls in the order they were added, finds them by numeric ID, and reads or
 * sets their text whatever their type. The ID is stored on the widget itself as a property, so
 * ControlIdOf needs only the widget and not the list.
 */
#include "form/form_controls.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>

#include "res/resource.h"

void FormControls::Add(int id, QWidget* control) {
    control->setProperty("controlId", id);
    m_controls.push_back(control);
}

QWidget* FormControls::Item(int id) const {
    if (id == IDC_STATIC) return nullptr;
    for (QWidget* c : m_controls) {
        // If an ID occurs twice, the control added first is found.
        if (ControlIdOf(c) == id) return c;
    }
    return nullptr;
}

QWidget* FormControls::FirstTabStop() const {
    for (QWidget* c : m_controls) {
        // isHidden, not isVisible: before the dialog is shown none of its children is visible, yet
        // the first tab stop can already be found.
        if ((c->focusPolicy() & Qt::TabFocus) != 0 && c->isEnabled() && !c->isHidden()) return c;
    }
    return nullptr;
}

int ControlIdOf(const QWidget* control) {
    return control == nullptr ? 0 : control->property("controlId").toInt();
}

QString ControlText(const QWidget* control) {
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
    return control == nullptr ? QString() : control->windowTitle();
}

// Tests the same types in the same order as ControlText, so a new kind of control needs a branch
// in both. A null control is ignored.
void SetControlText(QWidget* control, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        combo->setEditText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        group->setTitle(text);
    } else if (control != nullptr) {
        control->setWindowTitle(text);
    }
}
