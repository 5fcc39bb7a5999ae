#include "tools/dialog_tools.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tools/config_file.h"
#include "form/dialog_units.h"
#include "form/message_box.h"
#include "res/control_ids.h"
#include "tools/dialog_link.h"
#include "form/file_prompt.h"
#include "form/form_radio.h"
#include "tools/form_hints.h"
#include "tools/log_replay.h"
#include "tools/port_list_presence.h"
#include "tools/status_panel.h"
#include "tools/traffic_panel.h"
#include "tools/unit_finder.h"
#include "tools/window_placement.h"

namespace {

// What a tool button needs: its caption and a little room. A push button's size hint has a floor
// that short captions do not need, and four buttons share the row.
int Want(const QPushButton& button) {
    return button.fontMetrics().horizontalAdvance(button.text()) + 2 * button.fontMetrics().averageCharWidth();
}

struct ToolEntry {
    Tool tool;
    const char* objectName;
    const char* caption;      // the button
    const char* menuText;     // the window menu's item
    const char* accessible;   // the accessible name
    const char* description;  // tooltip and accessible description
    QKeyCombination key;
    bool menuOnly = false;    // an item of the window menu alone, with no button in the row
};

const ToolEntry kTools[] = {
    {Tool::kFind, "ToolFind", "Find(查找)", "Find unit(查找设备)", "Find unit (查找设备)",
     "Ask every serial device at once and select the port whose unit answers (Ctrl+F)", Qt::CTRL | Qt::Key_F},
    {Tool::kTraffic, "ToolTraffic", "Traffic(通信)", "Traffic(通信记录)", "Traffic (通信记录)",
     "Show or hide every line sent and received (Ctrl+T)", Qt::CTRL | Qt::Key_T},
    {Tool::kStatus, "ToolStatus", "Status(状态)", "Status on the air(发射状态)", "Status on the air (发射状态)",
     "Show or hide what the unit transmits: GPS fix, its MMSI and name against the record, ships heard, alarms "
     "(Ctrl+I)",
     Qt::CTRL | Qt::Key_I},
    {Tool::kSave, "ToolSave", "Save...(保存)", "Save configuration...(保存配置)", "Save configuration (保存配置)",
     "Save the form to a JSON file that velmor-cli write --from takes (Ctrl+S)", Qt::CTRL | Qt::Key_S},
    {Tool::kOpen, "ToolOpen", "Open...(打开)", "Open configuration...(打开配置)", "Open configuration (打开配置)",
     "Fill the form from a JSON file, such as velmor-cli read --json writes; nothing is sent until Write (Ctrl+O)",
     Qt::CTRL | Qt::Key_O},
    {Tool::kShare, "ToolShare", "Share(共享)", "Share traffic(共享数据)", "Share traffic (共享数据)",
     "While connected, share every line the unit sends with chart software: NMEA over TCP on 127.0.0.1:10110, or "
     "where VELMOR_SHARE says (Ctrl+E)",
     Qt::CTRL | Qt::Key_E},
    {Tool::kRecordSession, "ToolRecordSession", "Record session...(记录会话)", "Record session...(记录会话)",
     "Record session (记录会话)",
     "Record every line sent and received, with its time, to a file that Open log and velmor-cli monitor --replay "
     "play back; again to stop (Ctrl+R)",
     Qt::CTRL | Qt::Key_R, true},
    {Tool::kOpenLog, "ToolOpenLog", "Open log...(打开日志)", "Open log...(打开日志)", "Open log (打开日志)",
     "Play a recorded session, a saved traffic log or an NMEA file into the Status panel, with no unit attached "
     "(Ctrl+L)",
     Qt::CTRL | Qt::Key_L, true},
};

// Find's caption while it probes.
constexpr const char* kFindingCaption = "Finding...(查找中)";

// Places in dialog units: the free end of the Read and Write row, and the side column's margin,
// natural width, narrowest width and the hints list's height. The narrowest column still fits
// beside the form on a 1024 x 768 screen; its texts wrap and its panels scroll there.
constexpr int kRowY = 321, kRowH = 16, kRowLeft = 180, kRowRight = 392, kRowGap = 4;
constexpr int kMarginX = 7, kSideW = 330, kSideMinW = 170, kHintsH = 52;
// Room left for the window's frame when the screen does not say (before the first show).
constexpr int kFrameAllowance = 16;
// Share, to the right of the Serial box, level with Connect; Find beside it, in what is left of
// that line (Find is about the port, and its caption while it works needs more room than the
// Read and Write row has).
constexpr int kShareX = 232, kShareY = 30, kShareW = 70;
constexpr int kFindX = 306, kFindW = 86;

}  // namespace

DialogTools::DialogTools(DialogLink& dlg)
    : m_dlg(dlg), m_window(dlg.Window()), m_recorder([this] {
          if (m_traffic != nullptr) m_traffic->LinesWaiting();
      }) {
    m_recorder.StartClock();
    m_formWidth = m_window.width();
    m_formHeight = m_window.height();
    MakeToolRow();
    AddMenuItems();
    m_recordingMark = std::make_unique<RecordingMark>(m_window);
    m_side = new QWidget(&m_window);
    m_side->setObjectName(QStringLiteral("SideColumn"));
    m_side->hide();
    // The panels scroll when the column is narrower than they would like (a small screen).
    m_panelArea = new QScrollArea(m_side);
    m_panelArea->setObjectName(QStringLiteral("PanelArea"));
    m_panelArea->setFrameShape(QFrame::NoFrame);
    m_panelArea->setWidgetResizable(true);
    m_panelArea->setFocusPolicy(Qt::NoFocus);
    m_panelArea->hide();
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PanelTabs"));
    m_tabs->setAccessibleName(QString::fromUtf8("Panels (面板)"));
    m_tabs->setDocumentMode(true);
    m_panelArea->setWidget(m_tabs);
    m_traffic = new TrafficPanel(
        m_recorder,
        [this] {
            const uint32_t mmsi = m_dlg.Record().mmsi;
            return mmsi != 0 ? QStringLiteral("%1").arg(mmsi, 9, 10, QLatin1Char('0')) : QString();
        },
        m_side);
    m_traffic->hide();
    m_status = new StatusPanel(dlg, m_statusFeed, m_side);
    m_status->hide();
    m_replay = new LogReplay(m_statusFeed, this);
    connect(m_replay, &LogReplay::finished, this, [this](const QString& summary, bool failed) {
        Note("Log played (日志已读完): " + summary.toStdString());
        if (failed) ShowMessageBox(&m_window, QString::fromUtf8("Open log (打开日志): ") + summary, MsgIcon::Exclamation);
    });
    m_hints = new FormHints(dlg, m_side);
    auto* column = new QVBoxLayout(m_side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(UnitsToPixelsY(BaseUnitsOf(m_window.font()), 2));
    // Each heading stays on top of what it names: with no panel open, the space left goes below.
    column->addWidget(m_hints->Title());
    column->addWidget(m_hints->List());
    column->addWidget(m_panelArea, 1);
    column->addStretch(0);
    connect(m_hints, &FormHints::activated, this, &DialogTools::Relayout);
    m_finder = std::make_unique<UnitFinder>(dlg);
    // The probe takes a Read time-out: the button and the cursor say that Find is working, and the
    // window goes on answering meanwhile.
    connect(m_finder.get(), &UnitFinder::busyChanged, this, [this](bool busy) {
        QPushButton* find = m_buttons[static_cast<int>(Tool::kFind)];
        find->setEnabled(!busy);
        find->setText(QString::fromUtf8(busy ? kFindingCaption : kTools[0].caption));
        m_actions[static_cast<int>(Tool::kFind)]->setEnabled(!busy);
        if (busy) {
            m_window.setCursor(Qt::BusyCursor);
        } else {
            m_window.unsetCursor();
        }
    });
    WatchConnect();
    auto* nextArea = new QShortcut(QKeySequence(Qt::Key_F6), &m_window);
    connect(nextArea, &QShortcut::activated, this, &DialogTools::FocusNextArea);
    m_window.installEventFilter(this);
}

DialogTools::~DialogTools() {
    m_replay->Stop();     // it publishes into the feed, which goes with this object
    m_session.Stop();
    m_finder.reset();     // waits for a probe still running
    delete m_traffic;     // it takes lines from the recorder, which goes with this object
    m_traffic = nullptr;
    delete m_status;      // it reads the feed, which goes with this object
    m_status = nullptr;
}

void DialogTools::MakeToolRow() {
    const DialogBaseUnits base = BaseUnitsOf(m_window.font());
    std::vector<QPushButton*> row;
    int wanted = 0;
    for (const ToolEntry& entry : kTools) {
        if (entry.menuOnly) continue;
        auto* button = new QPushButton(QString::fromUtf8(entry.caption), &m_window);
        button->setObjectName(QString::fromLatin1(entry.objectName));
        button->setAutoDefault(false);
        // Off the Tab cycle, which stays the form's own; F6 and the shortcuts reach the row.
        button->setFocusPolicy(Qt::ClickFocus);
        button->setAccessibleName(QString::fromUtf8(entry.accessible));
        button->setAccessibleDescription(QString::fromUtf8(entry.description));
        button->setToolTip(QString::fromUtf8(entry.description));
        button->installEventFilter(this);
        m_buttons[static_cast<int>(entry.tool)] = button;
        // Share and Find beside Connect: they belong to the connection and the port.
        if (entry.tool == Tool::kShare || entry.tool == Tool::kFind) continue;
        row.push_back(button);
        wanted += Want(*button);
    }
    QPushButton* share = m_buttons[static_cast<int>(Tool::kShare)];
    share->setGeometry(UnitsToPixelsX(base, kShareX), UnitsToPixelsY(base, kShareY), UnitsToPixelsX(base, kShareW),
                       UnitsToPixelsY(base, kRowH));
    m_buttons[static_cast<int>(Tool::kFind)]->setGeometry(UnitsToPixelsX(base, kFindX), UnitsToPixelsY(base, kShareY),
                                                          UnitsToPixelsX(base, kFindW), UnitsToPixelsY(base, kRowH));
    m_buttons[static_cast<int>(Tool::kTraffic)]->setCheckable(true);
    m_buttons[static_cast<int>(Tool::kStatus)]->setCheckable(true);
    m_buttons[static_cast<int>(Tool::kShare)]->setCheckable(true);
    m_buttons[static_cast<int>(Tool::kShare)]->setEnabled(false);  // only while connected

    const int left = UnitsToPixelsX(base, kRowLeft);
    const int gap = UnitsToPixelsX(base, kRowGap);
    const int room = UnitsToPixelsX(base, kRowRight) - left - gap * static_cast<int>(row.size() - 1);
    const int y = UnitsToPixelsY(base, kRowY), h = UnitsToPixelsY(base, kRowH);
    int x = left;
    for (QPushButton* button : row) {
        // Each as wide as its text asks, the rest of the row shared out.
        const int w = wanted > 0 ? MulDiv(Want(*button), room, wanted) : room / static_cast<int>(row.size());
        button->setGeometry(x, y, w, h);
        x += w + gap;
    }

    connect(m_buttons[0], &QPushButton::clicked, this, &DialogTools::Find);
    connect(m_buttons[1], &QPushButton::toggled, this, &DialogTools::ShowTraffic);
    connect(m_buttons[2], &QPushButton::clicked, this, &DialogTools::SaveConfiguration);
    connect(m_buttons[3], &QPushButton::clicked, this, &DialogTools::OpenConfiguration);
    connect(m_buttons[4], &QPushButton::toggled, this, &DialogTools::ShowStatus);
    // Share starts on a click alone: taking it back off (a failure, a disconnect) starts nothing.
    connect(m_buttons[5], &QPushButton::clicked, this, &DialogTools::ShareTraffic);
}

// The items go before the About item, which the initialisation appends last.
void DialogTools::AddMenuItems() {
    QMenu* menu = m_dlg.WindowMenu();
    if (menu != nullptr) menu->addSeparator();
    for (const ToolEntry& entry : kTools) {
        auto* action = new QAction(QString::fromUtf8(entry.menuText), &m_window);
        action->setObjectName(QString::fromLatin1(entry.objectName) + QStringLiteral("Action"));
        action->setShortcut(QKeySequence(entry.key));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(QString::fromUtf8(entry.description));
        m_window.addAction(action);  // the shortcut works while the menu is closed
        if (menu != nullptr) menu->addAction(action);
        m_actions[static_cast<int>(entry.tool)] = action;
        QPushButton* button = m_buttons[static_cast<int>(entry.tool)];
        if (entry.tool == Tool::kRecordSession) {
            action->setCheckable(true);  // off at each start: nothing is kept between runs
            connect(action, &QAction::triggered, this, &DialogTools::RecordSession);
        } else if (entry.tool == Tool::kOpenLog) {
            connect(action, &QAction::triggered, this, &DialogTools::OpenLog);
        } else if (entry.tool == Tool::kShare) {
            action->setCheckable(true);
            connect(button, &QPushButton::toggled, action, &QAction::setChecked);
            connect(action, &QAction::triggered, button, &QPushButton::click);
        } else if (entry.tool == Tool::kTraffic || entry.tool == Tool::kStatus) {
            action->setCheckable(true);
            connect(action, &QAction::toggled, button, &QPushButton::setChecked);
            connect(button, &QPushButton::toggled, action, &QAction::setChecked);
        } else {
            connect(action, &QAction::triggered, button, &QPushButton::click);
        }
    }
    m_actions[static_cast<int>(Tool::kShare)]->setEnabled(false);  // only while connected
}

void DialogTools::WatchConnect() {
    m_dlg.WatchConnection([this](const ConnectionChange& change) {
        const std::optional<ConnectedPort> port = m_dlg.Connection();
        const bool connected = change.connected && port.has_value();
        if (connected == m_wasConnected) return;
        m_wasConnected = connected;
        m_replay->Stop();  // a log played back gives way to the unit
        m_statusFeed.Reset();
        // Share: on only while connected, and off at each new connection.
        ShareTraffic(false);
        m_buttons[static_cast<int>(Tool::kShare)]->setEnabled(connected);
        m_actions[static_cast<int>(Tool::kShare)]->setEnabled(connected);
        if (connected) {
            m_recorder.StartClock();
            Note("Connected (已连接): " + port->name + " " + port->device);
        } else {
            Note(change.lostNote.empty() ? std::string("Disconnected (未连接)") : change.lostNote);
        }
    });
}

void DialogTools::Remark(const std::string& text) {
    Note(text);
    m_hints->ShowNote(QString::fromStdString(text));
}

void DialogTools::LineSent(std::string_view sentence) {
    while (!sentence.empty() && (sentence.back() == '\n' || sentence.back() == '\r')) sentence.remove_suffix(1);
    m_recorder.Add(TrafficDirection::kSent, sentence);
    m_session.Add(TrafficDirection::kSent, sentence);
}

void DialogTools::Note(const std::string& text) {
    m_recorder.Add(TrafficDirection::kNote, text);
    m_session.Add(TrafficDirection::kNote, text);
}

bool DialogTools::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Show && !m_initSeen) {
        m_initSeen = true;
        // The initialisation runs inside this show: what follows it comes after.
        QMetaObject::invokeMethod(this, &DialogTools::AfterInit, Qt::QueuedConnection);
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Along the row as it is laid out (Share, beside Connect, is not in it: Ctrl+E reaches it).
        std::vector<QPushButton*> row;
        for (const ToolEntry& entry : kTools) {
            if (entry.tool != Tool::kShare && !entry.menuOnly) row.push_back(m_buttons[static_cast<int>(entry.tool)]);
        }
        const auto at = std::find(row.begin(), row.end(), watched);
        if (at != row.end() && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            const size_t i = static_cast<size_t>(at - row.begin());
            const size_t next = (i + (key->key() == Qt::Key_Right ? 1 : row.size() - 1)) % row.size();
            row[next]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void DialogTools::AfterInit() {
    m_presence = new PortListPresence(qobject_cast<QComboBox*>(m_dlg.Control(IDC_PORT)), this);
    m_hints->Arm();
}

QPushButton* DialogTools::Button(Tool tool) const { return m_buttons[static_cast<int>(tool)]; }
QAction* DialogTools::Action(Tool tool) const { return m_actions[static_cast<int>(tool)]; }

void DialogTools::Find() { m_finder->Start(); }

void DialogTools::ShowTraffic(bool shown) {
    if (m_buttons[1]->isChecked() != shown) m_buttons[1]->setChecked(shown);
    if (shown) m_traffic->DrainNow();
    ShowTab(m_traffic, QString::fromUtf8("Traffic(通信)"), shown);
    if (shown) m_traffic->View()->scrollToBottom();
}

void DialogTools::ShowStatus(bool shown) {
    QPushButton* button = m_buttons[static_cast<int>(Tool::kStatus)];
    if (button->isChecked() != shown) button->setChecked(shown);
    ShowTab(m_status, QString::fromUtf8("Status(状态)"), shown);
    m_status->SetOpen(shown);
}

void DialogTools::ShowTab(QWidget* panel, const QString& title, bool shown) {
    const int at = m_tabs->indexOf(panel);
    if (shown && at < 0) {
        // Traffic before Status, whichever was opened first.
        const int index = panel == m_traffic ? 0 : m_tabs->count();
        m_tabs->insertTab(index, panel, title);
        m_tabs->setTabToolTip(index, panel->accessibleName());
    } else if (!shown && at >= 0) {
        m_tabs->removeTab(at);
        panel->setParent(m_side);  // kept, hidden, for the next time
    }
    panel->setVisible(shown);
    if (shown) m_tabs->setCurrentWidget(panel);
    m_panelArea->setVisible(m_tabs->count() > 0);
    Relayout();
}

void DialogTools::ShareTraffic(bool on) {
    QPushButton* button = m_buttons[static_cast<int>(Tool::kShare)];
    const auto off = [button] { button->setChecked(false); };
    if (!on) {
        m_share.Stop();
        if (m_keepSharing != nullptr) m_keepSharing->stop();
        off();
        return;
    }
    if (!m_dlg.Connection()) {
        off();
        return;
    }
    const char* where = std::getenv("VELMOR_SHARE");
    const ShareTargetParse parsed = ParseShareTarget(where != nullptr ? where : "");
    if (!parsed.target) {
        off();
        ShowMessageBox(&m_window,
                       QString::fromUtf8("Share not started (未开始共享): VELMOR_SHARE: ") + QString::fromStdString(parsed.problem),
                       MsgIcon::Exclamation);
        return;
    }
    if (const std::optional<std::string> problem = m_share.Start(*parsed.target)) {
        off();
        ShowMessageBox(&m_window, QString::fromUtf8("Share not started (未开始共享): ") + QString::fromStdString(*problem),
                       MsgIcon::Exclamation);
        return;
    }
    const std::string warning = ShareExposureWarning(*parsed.target);
    if (!warning.empty()) ShowMessageBox(&m_window, QString::fromStdString(warning), MsgIcon::Exclamation);
    Note("Sharing (共享) on " + ShareTargetText(*parsed.target));
    if (m_keepSharing == nullptr) {
        m_keepSharing = new QTimer(this);
        connect(m_keepSharing, &QTimer::timeout, this, [this] { m_dlg.KeepReceiving(); });
    }
    m_dlg.KeepReceiving();
    m_keepSharing->start(500);
}

bool DialogTools::SaveConfiguration() { return SaveConfigurationFile(m_dlg); }

bool DialogTools::OpenConfiguration() {
    const bool opened = OpenConfigurationFile(m_dlg);
    if (opened) m_hints->Activate();
    return opened;
}

GrownWindow DialogTools::Grown() const {
    const DialogBaseUnits base = BaseUnitsOf(m_window.font());
    const ColumnWidths column{UnitsToPixelsX(base, kSideW), UnitsToPixelsX(base, kSideMinW)};
    const int gap = UnitsToPixelsX(base, kMarginX);
    const QScreen* screen = m_window.screen();
    if (screen == nullptr) return {column.natural, m_window.pos()};
    // The frame the window manager puts round the window, once it is known.
    const QSize client = m_window.size();
    const QRect frame = m_window.isVisible() ? m_window.frameGeometry()
                                             : QRect(m_window.pos(), client + QSize(kFrameAllowance, kFrameAllowance));
    return PlaceGrownWindow(screen->availableGeometry(), frame, client, m_formWidth, gap, column);
}

void DialogTools::RecordSession(bool on) {
    QAction* action = m_actions[static_cast<int>(Tool::kRecordSession)];
    if (!on) {
        if (!m_session.Recording()) return;
        const SessionRecording::Summary summary = m_session.Stop();
        m_recordingMark->Hide();
        std::string said = "Recording stopped (记录已停止): " + std::to_string(summary.lines) + " lines written";
        if (summary.lost > 0) said += ", " + std::to_string(summary.lost) + " lost (the disk did not keep up)";
        if (!summary.problem.empty()) said += "; " + summary.problem;
        m_recorder.Add(TrafficDirection::kNote, said);
        if (summary.lost > 0 || !summary.problem.empty()) ShowMessageBox(&m_window, QString::fromStdString(said), MsgIcon::Exclamation);
        return;
    }
    const QString path = AskFileName(&m_window, {.save = true,
                                                 .caption = QString::fromUtf8("Record session (记录会话)"),
                                                 .suggestion = QStringLiteral("session.txt"),
                                                 .filter = QStringLiteral("Recorded sessions (*.txt *.log);;All files (*)")});
    if (path.isEmpty()) {
        action->setChecked(false);
        return;
    }
    if (const std::optional<std::string> problem = m_session.Start(path.toStdString())) {
        action->setChecked(false);
        ShowMessageBox(&m_window, QString::fromUtf8("Recording not started (未开始记录): ") + path + ": " + QString::fromStdString(*problem),
                       MsgIcon::Exclamation);
        return;
    }
    action->setChecked(true);
    m_recordingMark->Show(path);
    Note("Recording (记录) to " + path.toStdString());
}

void DialogTools::OpenLog() {
    if (m_dlg.Connection()) {
        ShowMessageBox(&m_window, QString::fromUtf8("Open log (打开日志): disconnect first; a log plays with no unit attached"),
                       MsgIcon::Exclamation);
        return;
    }
    const QString path = AskFileName(&m_window, {.save = false,
                                                 .caption = QString::fromUtf8("Open log (打开日志)"),
                                                 .suggestion = QString(),
                                                 .filter = QStringLiteral("Traffic logs (*.txt *.log *.nmea);;All files (*)")});
    if (path.isEmpty()) return;
    if (const std::optional<std::string> problem = m_replay->Start(path.toStdString())) {
        ShowMessageBox(&m_window, QString::fromUtf8("Open log (打开日志): ") + path + ": " + QString::fromStdString(*problem),
                       MsgIcon::Exclamation);
        return;
    }
    m_recorder.Add(TrafficDirection::kNote, "Playing log (读取日志) " + path.toStdString());
    ShowStatus(true);
}

void DialogTools::Relayout() {
    const DialogBaseUnits base = BaseUnitsOf(m_window.font());
    const bool hints = m_hints->Active();
    m_hints->Title()->setVisible(hints);
    m_hints->List()->setVisible(hints);
    m_hints->List()->setFixedHeight(UnitsToPixelsY(base, kHintsH));
    const bool extended = hints || m_tabs->count() > 0;
    m_side->setVisible(extended);
    if (!extended) {
        m_window.setFixedSize(m_formWidth, m_formHeight);
        return;
    }
    const int margin = UnitsToPixelsX(base, kMarginX);
    const int top = UnitsToPixelsY(base, kMarginX);
    const GrownWindow grown = Grown();
    // Moved first, so that the frame never reaches past the screen's edge, not even for a moment.
    // Before the first show the window manager places it, so it is not moved then.
    if (m_window.isVisible() && grown.frameTopLeft != m_window.frameGeometry().topLeft()) m_window.move(grown.frameTopLeft);
    m_side->setGeometry(m_formWidth, top, grown.columnWidth, m_formHeight - 2 * top);
    m_window.setFixedSize(m_formWidth + grown.columnWidth + margin, m_formHeight);
}

// F6 goes round the areas: the form, its two radio groups (TX Switch, Mode), the tool row, the hints, the traffic
// lines, the ships heard. The radio buttons are no tab stops, so F6 is the keyboard's way to them; it lands on the
// button that is on. Coming back to the form, the control that had the focus there gets it again.
void DialogTools::FocusNextArea() {
    QWidget* focus = QApplication::focusWidget();
    const auto inside = [focus](QWidget* area) { return focus != nullptr && (focus == area || area->isAncestorOf(focus)); };

    // Each area: where it takes the focus, and either the panel it lies in (a tab to bring forward) or the
    // controls it is made of.
    struct Area {
        QWidget* target;
        QWidget* panel;
        QList<QWidget*> members;
    };
    std::vector<Area> areas = {{nullptr, nullptr, {}}};
    for (const int firstButton : {IDC_TX_ON, IDC_SOTDMA}) {
        auto* radio = qobject_cast<FormRadio*>(m_dlg.Control(firstButton));
        if (radio == nullptr) continue;
        QList<QWidget*> members(radio->Group().begin(), radio->Group().end());
        areas.push_back({radio->Entry(), nullptr, members});
    }
    areas.push_back({m_buttons[0]->isEnabled() ? m_buttons[0] : m_buttons[1], nullptr,
                     QList<QWidget*>(std::begin(m_buttons), std::end(m_buttons))});
    if (m_hints->List()->isVisible()) areas.push_back({m_hints->List(), m_hints->List(), {}});
    if (m_tabs->indexOf(m_traffic) >= 0) areas.push_back({m_traffic->View(), m_traffic, {}});
    if (m_tabs->indexOf(m_status) >= 0) areas.push_back({m_status->Vessels(), m_status, {}});
    size_t current = 0;
    for (size_t i = 1; i < areas.size(); ++i) {
        const Area& area = areas[i];
        if (area.panel != nullptr ? inside(area.panel) : (focus != nullptr && area.members.contains(focus))) current = i;
    }
    if (current == 0 && focus != nullptr && m_window.isAncestorOf(focus) && !inside(m_side)) m_lastFormFocus = focus;
    const size_t next = (current + 1) % areas.size();
    QWidget* target = areas[next].target;
    if (next == 0) target = m_lastFormFocus != nullptr ? m_lastFormFocus.data() : m_dlg.Control(IDC_MMSI);
    if (areas[next].panel != nullptr && m_tabs->indexOf(areas[next].panel) >= 0) m_tabs->setCurrentWidget(areas[next].panel);
    if (target != nullptr) target->setFocus(Qt::ShortcutFocusReason);
}
