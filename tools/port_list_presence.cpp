#include "tools/port_list_presence.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QPalette>
#include <QSocketNotifier>

#include <algorithm>

#include "link/port_map.h"

PortListPresence::PortListPresence(QComboBox* combo, QObject* parent) : QObject(parent), m_combo(combo) {
    m_monitor = std::make_unique<TtyMonitor>();
    if (m_monitor->Ok()) {
        m_notifier = new QSocketNotifier(m_monitor->Fd(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &PortListPresence::OnMonitorReadable);
    }
    if (m_combo != nullptr) connect(m_combo, &QComboBox::editTextChanged, this, &PortListPresence::SayWhatIsShown);
    Refresh();
}

PortListPresence::~PortListPresence() {
    delete m_notifier;  // before the descriptor it watches is closed
    m_notifier = nullptr;
}

void PortListPresence::OnMonitorReadable() {
    if (m_monitor->DrainChanges()) Refresh();
}

void PortListPresence::Refresh() {
    m_scan = ListSerialDevices();
    m_entries.clear();
    // COM n lands at index n - 1, so COM3 is entry 2, as in the combo box.
    for (int n = 1; n <= kPortCount; ++n) m_entries.push_back(PresenceOf(ComDevicePath(n), m_scan));
    Mark();
    emit refreshed();
}

void PortListPresence::Mark() {
    if (m_combo == nullptr) return;
    // Changing the shown entry's data makes the box copy the entry's text into its edit field:
    // what the user typed there, and where, is put back.
    QLineEdit* edit = m_combo->lineEdit();
    const QString typed = m_combo->currentText();
    const int cursor = edit != nullptr ? edit->cursorPosition() : 0;
    const int selStart = edit != nullptr ? edit->selectionStart() : -1;
    const int selLength = edit != nullptr ? static_cast<int>(edit->selectedText().size()) : 0;

    const QColor grey = m_combo->palette().color(QPalette::Disabled, QPalette::Text);
    QFont bold = m_combo->font();
    bold.setBold(true);
    const int count = std::min(m_combo->count(), static_cast<int>(m_entries.size()));
    for (int i = 0; i < count; ++i) {
        const PortPresence& p = m_entries[static_cast<size_t>(i)];
        const QString device = QString::fromStdString(p.device);
        const QString description = QString::fromStdString(p.description);
        // The tooltip names the device first, as it always has, then the adapter behind it.
        QString tip = device;
        if (p.present && !description.isEmpty()) tip += QStringLiteral(" — ") + description;
        m_combo->setItemData(i, tip, Qt::ToolTipRole);
        m_combo->setItemData(i, p.present ? QVariant(bold) : QVariant(), Qt::FontRole);
        m_combo->setItemData(i, p.present ? QVariant() : QVariant(grey), Qt::ForegroundRole);
        const QString state = p.present ? QString::fromUtf8("present (有设备)") : QString::fromUtf8("absent (无设备)");
        m_combo->setItemData(i, device + QStringLiteral(", ") + state + (description.isEmpty() ? QString() : QStringLiteral(", ") + description),
                             Qt::AccessibleDescriptionRole);
    }

    if (m_combo->currentText() != typed) m_combo->setEditText(typed);
    if (edit != nullptr) {
        if (selStart >= 0 && selLength > 0) {
            edit->setSelection(selStart, selLength);
        } else {
            edit->setCursorPosition(cursor);
        }
    }
    SayWhatIsShown();
    WidenList();
}

void PortListPresence::SayWhatIsShown() {
    if (m_combo == nullptr) return;
    const QString shown = m_combo->currentText();
    const int entry = m_combo->findText(shown, Qt::MatchFixedString);
    if (entry >= 0) {
        m_combo->setToolTip(m_combo->itemData(entry, Qt::ToolTipRole).toString());
        m_combo->setAccessibleDescription(m_combo->itemData(entry, Qt::AccessibleDescriptionRole).toString());
    } else {
        // Typed: a path or a URL longer than the box shows, said whole.
        m_combo->setToolTip(shown);
        m_combo->setAccessibleDescription(shown);
    }
}

// The list, not the box, grows: the longest entry in its own (bold) font, with the room a row
// and the scroll bar take.
void PortListPresence::WidenList() {
    QAbstractItemView* view = m_combo->view();
    int widest = 0;
    for (int i = 0; i < m_combo->count(); ++i) {
        const QVariant font = m_combo->itemData(i, Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
        widest = std::max(widest, metrics.horizontalAdvance(m_combo->itemText(i)));
    }
    const int margins = 4 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) +
                        2 * view->frameWidth() + 2 * view->fontMetrics().averageCharWidth();
    view->setMinimumWidth(widest + margins + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view));
}
