#include "form/form_radio.h"

#include <QKeyEvent>

#include "form/form_radio_accessible.h"

FormRadio::FormRadio(const QString& text, QWidget* parent) : QRadioButton(text, parent) {
    // The groups are ours: Qt's automatic exclusivity would join every radio button of the dialog.
    setAutoExclusive(false);
    InstallFormRadioAccessibility();
}

FormRadio* FormRadio::Entry() {
    for (FormRadio* radio : m_group) {
        if (radio->isChecked()) return radio;
    }
    return m_group.isEmpty() ? this : m_group.front();
}

void FormRadio::nextCheckState() {
    for (FormRadio* other : m_group) {
        if (other != this) other->setChecked(false);
    }
    setChecked(true);
}

// The arrow keys move within the group and turn on the button they reach.
void FormRadio::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Right || event->key() == Qt::Key_Down  ? 1
                     : event->key() == Qt::Key_Left || event->key() == Qt::Key_Up ? -1
                                                                                    : 0;
    const qsizetype at = m_group.indexOf(this);
    if (step == 0 || at < 0 || m_group.size() < 2) {
        QRadioButton::keyPressEvent(event);
        return;
    }
    FormRadio* next = m_group[(at + step + m_group.size()) % m_group.size()];
    next->setFocus(Qt::TabFocusReason);
    next->click();
    event->accept();
}
