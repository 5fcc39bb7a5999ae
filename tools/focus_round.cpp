#include "tools/focus_round.h"

#include <QApplication>
#include <QList>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

#include "form/form_radio.h"
#include "res/control_ids.h"
#include "tools/dialog_link.h"

FocusRound::FocusRound(DialogLink& dlg, QWidget& side, QTabWidget& tabs) : m_dlg(dlg), m_side(side), m_tabs(tabs) {}

void FocusRound::SetRow(std::vector<QPushButton*> buttons, std::vector<QPushButton*> arrows) {
    m_buttons = std::move(buttons);
    m_arrows = std::move(arrows);
}

void FocusRound::Next(const std::vector<SideArea>& open) {
    QWidget* focus = QApplication::focusWidget();
    const auto inside = [focus](QWidget* area) {
        return focus != nullptr && (focus == area || area->isAncestorOf(focus));
    };

    // Each area: where it takes the focus, and either the panel it lies in or the controls it is
    // made of. The first is the form's.
    struct Area {
        QWidget* target;
        QWidget* panel;
        QList<QWidget*> members;
        QWidget* within = nullptr;
    };
    std::vector<Area> areas = {{nullptr, nullptr, {}}};
    for (const int firstButton : {IDC_TX_ON, IDC_SOTDMA}) {
        auto* radio = qobject_cast<FormRadio*>(m_dlg.Control(firstButton));
        if (radio == nullptr) continue;
        QList<QWidget*> members(radio->Group().begin(), radio->Group().end());
        areas.push_back({radio->Entry(), nullptr, members});
    }
    if (!m_arrows.empty()) {
        const auto enabled =
            std::find_if(m_arrows.begin(), m_arrows.end(), [](QPushButton* b) { return b->isEnabled(); });
        areas.push_back({enabled != m_arrows.end() ? *enabled : m_arrows.front(), nullptr,
                         QList<QWidget*>(m_buttons.begin(), m_buttons.end())});
    }
    for (const SideArea& area : open) areas.push_back({area.target, area.panel, {}, area.within});

    size_t current = 0;
    for (size_t i = 1; i < areas.size(); ++i) {
        const Area& area = areas[i];
        if (area.panel != nullptr ? inside(area.within != nullptr ? area.within : area.panel)
                                  : (focus != nullptr && area.members.contains(focus)))
            current = i;
    }
    if (current == 0 && focus != nullptr && m_dlg.Window().isAncestorOf(focus) && !inside(&m_side))
        m_lastFormFocus = focus;
    const size_t next = (current + 1) % areas.size();
    QWidget* target = areas[next].target;
    if (next == 0) target = m_lastFormFocus != nullptr ? m_lastFormFocus.data() : m_dlg.Control(IDC_MMSI);
    if (areas[next].panel != nullptr && m_tabs.indexOf(areas[next].panel) >= 0)
        m_tabs.setCurrentWidget(areas[next].panel);
    if (target != nullptr) target->setFocus(Qt::ShortcutFocusReason);
}

bool FocusRound::Along(const QObject* watched, int key) {
    if (key != Qt::Key_Left && key != Qt::Key_Right) return false;
    const auto at = std::find(m_arrows.begin(), m_arrows.end(), watched);
    if (at == m_arrows.end()) return false;
    const size_t i = static_cast<size_t>(at - m_arrows.begin());
    const size_t next = (i + (key == Qt::Key_Right ? 1 : m_arrows.size() - 1)) % m_arrows.size();
    m_arrows[next]->setFocus(Qt::TabFocusReason);
    return true;
}
