// The technician's tools beside the original form: the port list's presence marks, Find, the
// Traffic and Status panels, Save and Open of a configuration file, hints next to the boxes, and
// Share (the unit's traffic to chart software while connected). The form's
// controls keep their places; the tool buttons sit in the free end of the button row (Share and
// Find beside Connect). The hints list and the panels share one column to the right of the form, as tall as
// the form (the hints on top, Traffic and Status as tabs under them): the window grows sideways
// only, as far as the screen leaves room, and moves left (and up) as far as it must for its whole
// frame to stay on the screen, so that it fits a laptop's screen with everything open.
//
// Every tool has a button (keyboard: F6 moves to the row, the arrow keys along it), a shortcut,
// an item in the window menu and an accessible name; Record session and Open log (a recorded
// session or a log played into the Status panel) are items of the window menu alone.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

#include "share/traffic_share.h"
#include "tools/recording_mark.h"
#include "tools/session_recording.h"
#include "tools/status_feed.h"
#include "tools/traffic_recorder.h"
#include "tools/window_placement.h"

class QAction;
class QScrollArea;
class QTabWidget;
class QTimer;
class QPushButton;
class DialogLink;
class FormHints;
class LogReplay;
class PortListPresence;
class StatusPanel;
class TrafficPanel;
class UnitFinder;

enum class Tool { kFind, kTraffic, kSave, kOpen, kStatus, kShare, kRecordSession, kOpenLog };
inline constexpr int kToolCount = 8;

class DialogTools : public QObject {
    Q_OBJECT
public:
    explicit DialogTools(DialogLink& dlg);
    ~DialogTools() override;

    // Traffic, from the receive thread and the sending thread: never waits for the dialog.
    void LineReceived(std::string_view line) {
        m_recorder.Add(TrafficDirection::kReceived, line);
        m_session.Add(TrafficDirection::kReceived, line);  // nothing while not recording
        m_statusFeed.Add(line);
        m_share.Publish(line);  // nothing while not sharing
    }
    void LineSent(std::string_view sentence);

    void Find();
    void ShowTraffic(bool shown);
    void ShowStatus(bool shown);
    // Shares every line received with chart software (NMEA over TCP on 127.0.0.1:10110, or where
    // VELMOR_SHARE says), only while connected; receiving stays on between cycles meanwhile. A
    // target that cannot be used is said in a box, and Share stays off.
    void ShareTraffic(bool on);
    const TrafficShare& Share() const { return m_share; }
    bool SaveConfiguration();
    bool OpenConfiguration();
    // Record session: on asks for a file and records every line of traffic to it until off.
    void RecordSession(bool on);
    // Open log: asks for a file and plays it into the Status panel; only while not connected.
    void OpenLog();

    // A remark of the dialog's for where the technician looks next: a note in the Traffic panel
    // (and the session recording), and at the head of the hints column.
    void Remark(const std::string& text);

    QPushButton* Button(Tool tool) const;
    QAction* Action(Tool tool) const;
    TrafficPanel* Traffic() const { return m_traffic; }
    StatusPanel* Status() const { return m_status; }
    QTabWidget* PanelTabs() const { return m_tabs; }
    TrafficRecorder& Recorder() { return m_recorder; }
    FormHints* Hints() const { return m_hints; }
    PortListPresence* Presence() const { return m_presence; }
    UnitFinder* Finder() const { return m_finder.get(); }
    SessionRecording& Session() { return m_session; }
    LogReplay* Replay() const { return m_replay; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After the dialog's initialisation: the port list is filled, the form holds its defaults.
    void AfterInit();
    void MakeToolRow();
    void AddMenuItems();
    void WatchConnect();
    void Relayout();
    // Shows or hides a panel's tab in the side column; a panel shown becomes the current tab.
    void ShowTab(QWidget* panel, const QString& title, bool shown);
    // How wide the side column is (its natural width, narrowed to what the screen leaves beside
    // the form) and where the window's frame goes so that all of it stays on the screen.
    GrownWindow Grown() const;
    void FocusNextArea();
    // A note of the dialog's own, in the Traffic panel and the session recording alike.
    void Note(const std::string& text);

    DialogLink& m_dlg;
    QWidget& m_window;  // the dialog's
    TrafficRecorder m_recorder;
    SessionRecording m_session;
    std::unique_ptr<RecordingMark> m_recordingMark;
    LogReplay* m_replay = nullptr;
    TrafficShare m_share;
    QTimer* m_keepSharing = nullptr;  // keeps receiving on while sharing
    int m_formWidth = 0;   // the template's size in pixels
    int m_formHeight = 0;
    QWidget* m_side = nullptr;     // the column beside the form: hints, then the panels' tabs
    QScrollArea* m_panelArea = nullptr;  // holds the panels' tabs
    QTabWidget* m_tabs = nullptr;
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
