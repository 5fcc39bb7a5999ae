// The technician's tools beside the original form: the port list's presence marks, Find, the
// Traffic and Status panels, Save and Open of a configuration file, and hints next to the boxes. The form's
// controls keep their places; the tool buttons sit in the free end of the button row, and the
// hints list and the Traffic panel grow the dialog downward when they are shown.
//
// Every tool has a button (keyboard: F6 moves to the row, the arrow keys along it), a shortcut,
// an item in the window menu and an accessible name.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <string_view>

#include "tools/status_feed.h"
#include "tools/traffic_recorder.h"

class QAction;
class QPushButton;
class DialogLink;
class FormHints;
class PortListPresence;
class StatusPanel;
class TrafficPanel;
class UnitFinder;

enum class Tool { kFind, kTraffic, kSave, kOpen, kStatus };
inline constexpr int kToolCount = 5;

class DialogTools : public QObject {
    Q_OBJECT
public:
    explicit DialogTools(DialogLink& dlg);
    ~DialogTools() override;

    // Traffic, from the receive thread and the sending thread: never waits for the dialog.
    void LineReceived(std::string_view line) {
        m_recorder.Add(TrafficKind::kReceived, line);
        m_statusFeed.Add(line);
    }
    void LineSent(std::string_view sentence);

    void Find();
    void ShowTraffic(bool shown);
    void ShowStatus(bool shown);
    bool SaveConfiguration();
    bool OpenConfiguration();

    QPushButton* Button(Tool tool) const;
    QAction* Action(Tool tool) const;
    TrafficPanel* Traffic() const { return m_traffic; }
    StatusPanel* Status() const { return m_status; }
    TrafficRecorder& Recorder() { return m_recorder; }
    FormHints* Hints() const { return m_hints; }
    PortListPresence* Presence() const { return m_presence; }
    UnitFinder* Finder() const { return m_finder.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After the dialog's initialisation: the port list is filled, the form holds its defaults.
    void AfterInit();
    void MakeToolRow();
    void AddMenuItems();
    void WatchConnect();
    void Relayout();
    void FocusNextArea();

    DialogLink& m_dlg;
    QWidget& m_window;  // the dialog's
    TrafficRecorder m_recorder;
    int m_formHeight = 0;  // the template's height in pixels
    bool m_initSeen = false;
    bool m_wasConnected = false;
    QPushButton* m_buttons[kToolCount] = {};
    QAction* m_actions[kToolCount] = {};
    TrafficPanel* m_traffic = nullptr;
    StatusFeed m_statusFeed;
    StatusPanel* m_status = nullptr;
    FormHints* m_hints = nullptr;
    PortListPresence* m_presence = nullptr;
    std::unique_ptr<UnitFinder> m_finder;
    QPointer<QWidget> m_lastFormFocus;
};
