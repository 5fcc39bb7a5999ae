// The technician's tools beside the original form: the port list's presence marks, Find, the
// Traffic and Status panels, Save and Open of a configuration file, hints next to the boxes, and
// Share (the unit's traffic to chart software while connected). The form's
// controls keep their places; the tool buttons sit in the free end of the button row (Share and
// Find beside Connect). The hints list and the panels share one column to the right of the form, as tall as
// the form (the hints on top, Traffic and Status as tabs under them): the window grows sideways
// only, as far as the screen leaves room, and moves left (and up) as far as it must for its whole
// frame to stay on the screen, so that it fits a laptop's screen with everything open.
//
// Every tool is a row of the tool table (tools/tool_table.h): a button (keyboard: F6 moves to the
// row, the arrow keys along it), a shortcut, an item in the window menu and an accessible name;
// Record session and Open log (a recorded session or a log played into the Status panel) are items
// of the window menu alone. Here the tools are laid out and wired; each one's own work is in a file
// of its own (share_tool, record_session_tool, open_log_tool, unit_finder, ...), and F6's round in
// focus_round.
#pragma once

#include <QObject>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "tools/session_recording.h"
#include "tools/share_tool.h"
#include "tools/status_feed.h"
#include "tools/survey_tool.h"
#include "tools/tool_table.h"
#include "tools/traffic_recorder.h"
#include "tools/window_placement.h"

class QAction;
class QScrollArea;
class QTabWidget;
class QPushButton;
class DialogLink;
class FocusRound;
class FormHints;
class LogReplay;
class OpenLogTool;
class PortListPresence;
class RecordSessionTool;
class SentenceConsole;
class StatusPanel;
class TrafficPanel;
class UnitFinder;

class DialogTools : public QObject {
    Q_OBJECT
public:
    explicit DialogTools(DialogLink& dlg);
    ~DialogTools() override;

    // Traffic, from the receive thread and the sending thread: never waits for the dialog.
    // `arrived`: when the line's first byte came (the receive loop's LineArrival()); a caller
    // without it stamps the line as it hands it on.
    void LineReceived(std::string_view line,
                      std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now());
    void LineSent(std::string_view sentence);

    // The tools' actions (the tool table runs them).
    void Find();
    void ShowTraffic(bool shown);
    void ShowStatus(bool shown);
    // Share while connected (tools/share_tool.h); a target that cannot be used is said in a box,
    // and Share stays off.
    void ShareTraffic(bool on);
    const TrafficShare& Share() const { return m_share.Share(); }
    bool SaveConfiguration();
    bool OpenConfiguration();
    // Record session: on asks for a file and records every line of traffic to it until off.
    void RecordSession(bool on);
    // Open log: asks for a file and plays it into the Status panel; only while not connected.
    void OpenLog();
    // Survey: the annual test's window (tools/survey_tool.h).
    void Survey();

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
    LogReplay* Replay() const;
    SurveyTool* Surveyor() const { return m_survey.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After the dialog's initialisation: the port list is filled, the form holds its defaults.
    void AfterInit();
    void MakeToolRow();
    void AddMenuItems();
    // What choosing the tool of `row` runs, as its kind says.
    void Wire(const ToolRow& row);
    void WatchConnect();
    void Relayout();
    // Shows or hides a panel's tab in the side column; a panel shown becomes the current tab.
    void ShowTab(QWidget* panel, const QString& title, bool shown);
    // How wide the side column is (its natural width, narrowed to what the screen leaves beside
    // the form) and where the window's frame goes so that all of it stays on the screen.
    GrownWindow Grown() const;
    void FocusNextArea();
    // One line of traffic, to the Traffic panel and the session recording (while one runs);
    // `answer`: it answers the console's sentence.
    void AddLine(TrafficDirection direction, std::string_view bytes, bool answer = false);
    // A note of the dialog's own, in the Traffic panel and the session recording alike.
    void Note(const std::string& text);

    DialogLink& m_dlg;
    QWidget& m_window;  // the dialog's
    TrafficRecorder m_recorder;
    SessionRecording m_session;
    std::unique_ptr<RecordSessionTool> m_record;  // made after the tool row, which its mark is drawn over
    std::unique_ptr<OpenLogTool> m_openLog;
    ShareTool m_share;
    int m_formWidth = 0;   // the template's size in pixels
    int m_formHeight = 0;
    QWidget* m_side = nullptr;     // the column beside the form: hints, then the panels' tabs
    QScrollArea* m_panelArea = nullptr;  // holds the panels' tabs
    QTabWidget* m_tabs = nullptr;
    std::unique_ptr<FocusRound> m_focus;
    bool m_initSeen = false;
    bool m_wasConnected = false;
    QPushButton* m_buttons[kToolCount] = {};  // none for a tool of the menu alone
    QAction* m_actions[kToolCount] = {};
    TrafficPanel* m_traffic = nullptr;
    StatusFeed m_statusFeed;
    std::unique_ptr<SurveyTool> m_survey;  // made with the tools, before any line can come
    StatusPanel* m_status = nullptr;
    FormHints* m_hints = nullptr;
    PortListPresence* m_presence = nullptr;
    std::unique_ptr<UnitFinder> m_finder;
    std::unique_ptr<SentenceConsole> m_console;  // the Traffic panel's line
};
