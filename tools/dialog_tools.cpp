#include "tools/dialog_tools.h"

#include <QAction>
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
#include <QVBoxLayout>

#include <vector>

#include "form/dialog_units.h"
#include "res/control_ids.h"
#include "tools/config_file.h"
#include "tools/console_line.h"
#include "tools/dialog_link.h"
#include "tools/focus_round.h"
#include "tools/form_hints.h"
#include "tools/log_replay.h"
#include "tools/open_log_tool.h"
#include "tools/port_list_presence.h"
#include "tools/record_session_tool.h"
#include "tools/sentence_console.h"
#include "tools/status_panel.h"
#include "tools/survey_tool.h"
#include "tools/traffic_panel.h"
#include "tools/unit_finder.h"
#include "tools/window_placement.h"

namespace {

// What a tool button needs: its caption and a little room. A push button's size hint has a floor
// that short captions do not need, and four buttons share the row.
int Want(const QPushButton& button) {
    // The text's width plus two average characters, one for each side. MakeToolRow uses it twice,
    // for the sum and for each button's share, so both must come from the same measure.
    return button.fontMetrics().horizontalAdvance(button.text()) + 2 * button.fontMetrics().averageCharWidth();
}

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
    : m_dlg(dlg),
      m_window(dlg.Window()),
      m_recorder([this] {
          if (m_traffic != nullptr) m_traffic->LinesWaiting();
      }),
      m_share(dlg, [this] { Button(Tool::kShare)->setChecked(false); }, [this](const std::string& text) { Note(text); }),
      m_survey(std::make_unique<SurveyTool>(dlg, m_statusFeed)) {
    m_recorder.StartClock();
    m_formWidth = m_window.width();
    m_formHeight = m_window.height();
    MakeToolRow();
    AddMenuItems();
    m_record = std::make_unique<RecordSessionTool>(
        m_window, m_session, [this](bool on) { Action(Tool::kRecordSession)->setChecked(on); },
        [this](const std::string& text) { Note(text); });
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
    m_console = std::make_unique<SentenceConsole>(dlg, *m_traffic->Console());
    m_status = new StatusPanel(dlg, m_statusFeed, m_side);
    m_status->hide();
    m_openLog = std::make_unique<OpenLogTool>(
        dlg, m_statusFeed, m_recorder, [this](const std::string& text) { Note(text); }, [this] { ShowStatus(true); }, this);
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
    m_focus = std::make_unique<FocusRound>(dlg, *m_side, *m_tabs);
    // F6 comes to all of the row's buttons; the arrows go along those that are always at hand.
    std::vector<QPushButton*> buttons, arrows;
    for (const ToolRow& row : kTools) {
        if (!HasButton(row.kind)) continue;
        buttons.push_back(Button(row.tool));
        if (!row.whileConnected) arrows.push_back(Button(row.tool));
    }
    m_focus->SetRow(std::move(buttons), std::move(arrows));
    m_finder = std::make_unique<UnitFinder>(dlg);
    // The probe takes a Read time-out: the button and the cursor say that Find is working, and the
    // window goes on answering meanwhile.
    connect(m_finder.get(), &UnitFinder::busyChanged, this, [this](bool busy) {
        QPushButton* find = Button(Tool::kFind);
        find->setEnabled(!busy);
        find->setText(QString::fromUtf8(busy ? kFindingCaption : ToolRowOf(Tool::kFind).caption));
        Action(Tool::kFind)->setEnabled(!busy);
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
    Replay()->Stop();     // it publishes into the feed, which goes with this object
    m_session.Stop();
    m_finder.reset();     // waits for a probe still running
    m_console.reset();    // it works the Traffic panel's line
    delete m_traffic;     // it takes lines from the recorder, which goes with this object
    m_traffic = nullptr;
    delete m_status;      // it reads the feed, which goes with this object
    m_status = nullptr;
}

void DialogTools::MakeToolRow() {
    const DialogBaseUnits base = BaseUnitsOf(m_window.font());
    std::vector<QPushButton*> row;
    int wanted = 0;
    for (const ToolRow& tool : kTools) {
        if (!HasButton(tool.kind)) continue;
        auto* button = new QPushButton(QString::fromUtf8(tool.caption), &m_window);
        button->setObjectName(QString::fromLatin1(tool.objectName));
        button->setAutoDefault(false);
        // Off the Tab cycle, which stays the form's own; F6 and the shortcuts reach the row.
        button->setFocusPolicy(Qt::ClickFocus);
        button->setAccessibleName(QString::fromUtf8(tool.accessible));
        button->setAccessibleDescription(QString::fromUtf8(tool.description));
        button->setToolTip(QString::fromUtf8(tool.description));
        button->setCheckable(Checkable(tool.kind));
        button->setEnabled(!tool.whileConnected);
        button->installEventFilter(this);
        m_buttons[static_cast<int>(tool.tool)] = button;
        // Share and Find beside Connect: they belong to the connection and the port.
        if (tool.tool == Tool::kShare || tool.tool == Tool::kFind) continue;
        row.push_back(button);
        wanted += Want(*button);
    }
    Button(Tool::kShare)->setGeometry(UnitsToPixelsX(base, kShareX), UnitsToPixelsY(base, kShareY),
                                      UnitsToPixelsX(base, kShareW), UnitsToPixelsY(base, kRowH));
    Button(Tool::kFind)->setGeometry(UnitsToPixelsX(base, kFindX), UnitsToPixelsY(base, kShareY), UnitsToPixelsX(base, kFindW),
                                     UnitsToPixelsY(base, kRowH));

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
}

// The items go before the About item, which the initialisation appends last.
void DialogTools::AddMenuItems() {
    QMenu* menu = m_dlg.WindowMenu();
    if (menu != nullptr) menu->addSeparator();
    for (const ToolRow& tool : kTools) {
        auto* action = new QAction(QString::fromUtf8(tool.menuText), &m_window);
        action->setObjectName(QString::fromLatin1(tool.objectName) + QStringLiteral("Action"));
        action->setShortcut(QKeySequence(tool.key));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setToolTip(QString::fromUtf8(tool.description));
        action->setCheckable(Checkable(tool.kind));
        action->setEnabled(!tool.whileConnected);
        m_window.addAction(action);  // the shortcut works while the menu is closed
        if (menu != nullptr) menu->addAction(action);
        m_actions[static_cast<int>(tool.tool)] = action;
        Wire(tool);
    }
}

// A command runs when its button is clicked (the mouse, Space, its item, its shortcut). A toggle's
// button and item are kept in step, and its action runs whenever its state changes: by a choice,
// or by a tool setting its state itself (a panel opened by another tool, a Share that could not
// start shown off again; that runs the action once more with the state it already has). A tool of
// the menu alone runs when its item is chosen.
void DialogTools::Wire(const ToolRow& tool) {
    const ToolAction run = tool.action;
    QPushButton* button = Button(tool.tool);
    QAction* item = Action(tool.tool);
    const auto runIt = [this, run](bool on) { run(*this, on); };
    if (!HasButton(tool.kind)) {
        connect(item, &QAction::triggered, this, runIt);
    } else if (Checkable(tool.kind)) {
        // The two in step before the action runs: an action that sets the state back (a Share
        // that could not start) then has the last word.
        connect(button, &QPushButton::toggled, item, &QAction::setChecked);
        connect(item, &QAction::toggled, button, &QPushButton::setChecked);
        connect(button, &QPushButton::toggled, this, runIt);
    } else {
        connect(button, &QPushButton::clicked, this, [this, run] { run(*this, false); });
        connect(item, &QAction::triggered, button, &QPushButton::click);
    }
}

void DialogTools::WatchConnect() {
    m_dlg.WatchConnection([this](const ConnectionChange& change) {
        const std::optional<ConnectedPort> port = m_dlg.Connection();
        const bool connected = change.connected && port.has_value();
        if (connected == m_wasConnected) return;
        m_wasConnected = connected;
        Replay()->Stop();  // a log played back gives way to the unit
        m_statusFeed.Reset();
        // Share: on only while connected, and off at each new connection.
        ShareTraffic(false);
        for (const ToolRow& tool : kTools) {
            if (!tool.whileConnected) continue;
            if (QPushButton* button = Button(tool.tool)) button->setEnabled(connected);
            Action(tool.tool)->setEnabled(connected);
        }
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
    AddLine(TrafficDirection::kSent, sentence);
}

void DialogTools::LineReceived(std::string_view line, std::chrono::steady_clock::time_point arrived) {
    AddLine(TrafficDirection::kReceived, line, m_console != nullptr && m_console->Answers(line, arrived));
    m_statusFeed.Add(line);
    m_survey->LineReceived(line);
    m_share.Publish(line);  // nothing while not sharing
}

void DialogTools::AddLine(TrafficDirection direction, std::string_view bytes, bool answer) {
    m_recorder.Add(direction, bytes, answer);
    m_session.Add(direction, bytes);  // nothing while not recording
}

void DialogTools::Note(const std::string& text) { AddLine(TrafficDirection::kNote, text); }

bool DialogTools::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::Show && !m_initSeen) {
        m_initSeen = true;
        // The initialisation runs inside this show: what follows it comes after.
        QMetaObject::invokeMethod(this, &DialogTools::AfterInit, Qt::QueuedConnection);
    } else if (event->type() == QEvent::KeyPress && m_focus != nullptr && m_focus->Along(watched, static_cast<QKeyEvent*>(event)->key())) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Runs once, from the event loop after the first show, when the dialog's initialisation is done.
// The port list watcher and the hints therefore start from a form that is already filled in.
void DialogTools::AfterInit() {
    m_presence = new PortListPresence(qobject_cast<QComboBox*>(m_dlg.Control(IDC_PORT)), this);
    m_hints->Arm();
}

// MakeToolRow makes no button for the menu-only tools, Record session and Open log; use Action for
// those.
QPushButton* DialogTools::Button(Tool tool) const { return m_buttons[static_cast<int>(tool)]; }
QAction* DialogTools::Action(Tool tool) const { return m_actions[static_cast<int>(tool)]; }

void DialogTools::Find() { m_finder->Start(); }

void DialogTools::ShowTraffic(bool shown) {
    QPushButton* button = Button(Tool::kTraffic);
    if (button->isChecked() != shown) button->setChecked(shown);
    if (shown) m_traffic->DrainNow();
    ShowTab(m_traffic, QString::fromUtf8("Traffic(通信)"), shown);
    if (shown) m_traffic->View()->scrollToBottom();
}

void DialogTools::ShowStatus(bool shown) {
    QPushButton* button = Button(Tool::kStatus);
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

void DialogTools::ShareTraffic(bool on) { m_share.Set(on); }

bool DialogTools::SaveConfiguration() { return SaveConfigurationFile(m_dlg); }

// The hints come up only after a file has really filled the form. A cancelled prompt or a refused
// file returns false and leaves them as they were.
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

void DialogTools::RecordSession(bool on) { m_record->Set(on); }

void DialogTools::OpenLog() { m_openLog->Open(); }

void DialogTools::Survey() { m_survey->Open(); }

LogReplay* DialogTools::Replay() const { return m_openLog->Replay(); }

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

void DialogTools::FocusNextArea() {
    std::vector<FocusRound::SideArea> open;
    if (m_hints->List()->isVisible()) open.push_back({m_hints->List(), m_hints->List()});
    if (m_tabs->indexOf(m_traffic) >= 0) {
        open.push_back({m_traffic, m_traffic->View()});
        // The line is a stop while it can take a sentence (connected, no cycle running).
        if (m_traffic->Console()->isEnabled()) open.push_back({m_traffic, m_traffic->Console(), m_traffic->Console()});
    }
    if (m_tabs->indexOf(m_status) >= 0) open.push_back({m_status, m_status->Vessels()});
    m_focus->Next(open);
}
