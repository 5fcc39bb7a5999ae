// F6 goes round the window's areas: the form, its two radio groups (TX Switch, Mode), the tool row,
// then whatever the column beside the form shows (the hints, the traffic lines and the line to type
// a sentence into, the ships heard).
// The radio buttons are no tab stops, so F6 is the keyboard's way to them; it lands on the button
// that is on. Coming back to the form, the control that had the focus there gets it again. On the
// tool row, Left and Right go along it, round.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class DialogLink;
class QPushButton;
class QTabWidget;

class FocusRound {
public:
    // An area beside the form: the panel it lies in (a tab of the column's, brought forward when F6
    // comes to it) and where it takes the focus.
    struct SideArea {
        QWidget* panel;
        QWidget* target;
        // Set for an area that is one part of its panel (the Traffic panel's line): the focus is
        // in this area when it is in `within`; else when it is anywhere in the panel.
        QWidget* within = nullptr;
    };

    // `side` is the column beside the form, `tabs` its panels' tabs.
    FocusRound(DialogLink& dlg, QWidget& side, QTabWidget& tabs);

    // The tool row: every button of it, and those the arrows go along, in their order (F6 comes to
    // the first of these that is enabled).
    void SetRow(std::vector<QPushButton*> buttons, std::vector<QPushButton*> arrows);

    // F6, with the areas beside the form that are open, in their order.
    void Next(const std::vector<SideArea>& open);
    // Left or Right pressed on `watched`: the next button along the row takes the focus, and true,
    // when it is one of the row's.
    bool Along(const QObject* watched, int key);

private:
    DialogLink& m_dlg;
    QWidget& m_side;
    QTabWidget& m_tabs;
    std::vector<QPushButton*> m_buttons;
    std::vector<QPushButton*> m_arrows;
    QPointer<QWidget> m_lastFormFocus;
};
