// The main dialog: the form, its data exchange, and the form operations that the commands and
// the receive thread use. Form operations may be called from any thread: off the
// user-interface thread each is a UiCall, and the caller waits until it has ended. The tools
// beside the form reach the dialog through its DialogLink.
#pragma once

#include <QDialog>
#include <QIcon>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "res/control_ids.h"
#include "form/form_controls.h"
#include "form/form_window.h"
#include "form/message_box.h"
#include "dialog/cycle_clock.h"
#include "dialog/reply_form.h"
#include "dialog/ui_call.h"
#include "link/receive_loop.h"
#include "protocol/writable_fields.h"
#include "tasks/write_rules.h"
#include "tools/dialog_link.h"

class QComboBox;
class QMenu;
class CDataExchange;
class DialogTools;

class CvelmorDlg : public QDialog, public FormWindow, public ReceiveHost, public DialogLink {
    Q_OBJECT
public:
    explicit CvelmorDlg(QWidget* pParent = nullptr);
    ~CvelmorDlg() override;

    // Shows the dialog modally; OnInitDialog runs before it first appears.
    int DoModal();

    // true: from the form into the members, with validation; false: members into the form.
    bool UpdateData(bool bSaveAndValidate = true);

    // The control with this ID; use it on the user-interface thread only.
    QWidget* GetDlgItem(int id) const override { return m_form.Item(id); }

    // Form operations by control ID. Texts are code page 936 bytes.
    bool SetDlgItemText(int id, std::string_view text) override;
    // Copies at most n - 1 bytes and a NUL, never half a double-byte character; returns the
    // bytes copied.
    int GetDlgItemText(int id, char* buffer, int n) override;
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id);
    // The selected entry of the port list, or -1 while its text names no entry.
    int GetPortSelection();
    // The entry's text as stored, with its trailing line feed.
    std::string GetPortEntryText(int index);

    int MessageBox(const QString& text);
    int AfxMessageBox(const QString& text, MsgIcon icon = MsgIcon::Exclamation) override;

    // Window timers: starting a running timer restarts it. Ticks arrive as timerElapsed(id) on
    // the user-interface thread.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);

    // The window menu (the dialog offers it on a right-click and on Alt+Space).
    QMenu* GetSystemMenu() const { return m_sysMenu; }
    void OnSysCommand(unsigned nID, intptr_t lParam = 0);

    // The commands (buttons 1008, 1001, 1002) and the end of their cycles.
    void OnConnectClicked();
    void OnReadClicked();
    void OnWriteClicked();
    void OnTimer(int nIDEvent);
    // False when the port does not open; `whyBusy` then says who holds it, if another program does.
    bool OpenSelectedPort(std::string& whyBusy, std::string& problem);
    bool OpenOffTheWindow(CxSerialPort& port);

    // Receive-side form updates, on the receive thread; each waits until the form has it.
    void OnReply(ReplyKind kind, const DeviceConfig& device) override;
    // After every VSD reply: ends the Read or Write cycle.
    void OnVoyageData();
    // From the start: a field's box changed by the user counts as set by the user.
    void WatchUserEdits();
    // Every line on the wire goes to the Traffic panel; neither call waits for the dialog.
    void OnLineReceived(std::string_view line) override;
    void OnLineSent(std::string_view sentence) override;
    // The port has gone (a device removed, a connection closed), seen on either thread: the
    // user-interface thread lets go of it as a disconnect does, and says so.
    void OnPortLost() override;

    // The tools beside the form: port presence, Find, Traffic, Save and Open, hints.
    DialogTools* Tools() const { return m_tools.get(); }

    // Whether Connect has opened a port (the Connect button says so).
    bool IsConnected() const { return m_bConnected != 0; }

    // What the tools ask of the dialog.
    QWidget& Window() override { return *this; }
    QWidget* Control(int id) const override { return GetDlgItem(id); }
    QMenu* WindowMenu() const override { return GetSystemMenu(); }
    std::optional<ConnectedPort> Connection() const override;
    void WatchConnection(std::function<void(const ConnectionChange&)> watcher) override;
    void KeepReceiving() override;
    bool SendConsoleSentence(std::string_view sentence) override;
    bool CycleRunning() const override { return m_cycleStarting > 0 || m_cycleTimers != 0; }
    void WatchCycles(std::function<void(bool running)> watcher) override;
    DeviceConfig Record() override { return DeviceSnapshot(); }
    std::optional<DeviceConfig> FormRecord() override;
    void ShowFields(const DeviceConfig& device, FieldSet fields) override;
    std::optional<ReadProof> LastRead() const override;

    // How many calls from other threads have had to wait for the user-interface thread: counted
    // as each caller blocks, so once counted a caller is blocked or its call has ended.
    int UiCallsThatWaited();

signals:
    // The commands take the buttons' clicked signals (IDC_CONNECT, IDC_READ, IDC_WRITE) and this.
    void timerElapsed(int id);
    // The window menu's About item; the application shows its About box for it.
    void aboutBoxRequested();

protected:
    virtual bool DoDataExchange(CDataExchange* pDX);
    virtual bool OnInitDialog();
    // Enter outside a push button: the full exchange, and close only when it passes.
    virtual void OnOK();

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void done(int result) override;

    // Runs `work` on the user-interface thread: at once on that thread, otherwise as a UiCall
    // that this thread waits for. kDialogEnded when the dialog ended first (then `work` may never
    // run, or still be running). `work` must own everything it uses.
    UiCall::End RunOnUiThread(std::function<void()> work);
    // The same for work with a result: `fallback` unless the work ran.
    template <class R, class F>
    R CallOnUiThread(F work, R fallback) {
        auto result = std::make_shared<R>(fallback);
        return RunOnUiThread([result, work] { *result = work(); }) == UiCall::End::kRan ? *result : fallback;
    }

public:
    QIcon m_hIcon;
    QComboBox* m_comboPort = nullptr;
    // The writable fields that the last Read to end did not bring whole and that the user has not
    // set since: their boxes hold what the unit did not say, so a Write would send it.
    std::atomic<FieldSet> m_unreadFields{0};
    // A network port being opened off the window's thread; closing the dialog cancels it.
    std::atomic<CxSerialPort*> m_opening{nullptr};
    // The voyage data, which has no box and goes back as read: the last read's VSD reply did not
    // come whole, so a Write would send what a damaged line left.
    std::atomic<bool> m_voyageUnread{false};
    int32_t m_nMMSI = 0;
    int32_t m_nIMO = 0;
    int32_t m_nDimension[4] = {};
    std::string m_strName;
    std::string m_strCallSign;
    int32_t m_nShipType = 0;
    int32_t m_nTxSwitch = 0;
    int32_t m_nGroupID = 0;
    int32_t m_nTdmaMode = 0;
    int32_t m_nSART = 0;

private:
    // The form's member of one writable field: a number, or a text.
    struct FormValue {
        WritableFieldId field;
        int32_t* number;
        std::string* text;
    };
    std::array<FormValue, kWritableFieldCount> FormValues();
    // Stores the validated numbers and the texts of `texts` (as read from their boxes) into `d`.
    void StoreFormValues(DeviceConfig& d, const DeviceConfig& texts);

    Q_INVOKABLE void RunUiCalls();
    void ConnectCommands();
    void ApplyFormUpdates(const std::vector<FormUpdate>& updates);
    void SetConnectCaption(const char* utf8);
    // On this thread, after OnPortLost: the hand-over, the caption, m_bConnected, the watchers.
    Q_INVOKABLE void ReleaseLostPort();
    void TellConnectionWatchers(const ConnectionChange& change);
    // After a cycle's command begins or ends, or its timer starts or stops: tells the cycle
    // watchers when CycleRunning changed.
    void CycleMayHaveChanged();
    // Held by the Read and Write commands while they run.
    class CycleStart {
    public:
        explicit CycleStart(CvelmorDlg& dlg) : m_dlg(dlg) {
            ++m_dlg.m_cycleStarting;
            m_dlg.CycleMayHaveChanged();
        }
        ~CycleStart() {
            --m_dlg.m_cycleStarting;
            m_dlg.CycleMayHaveChanged();
        }
        CycleStart(const CycleStart&) = delete;
        CycleStart& operator=(const CycleStart&) = delete;

    private:
        CvelmorDlg& m_dlg;
    };
    // A Write's sentences went out and no read-back confirmed them: the note that the unit may
    // hold them, in the hints column and the Traffic panel. `thenEnglish`, `thenChinese`: what
    // ended the cycle.
    void NoteUnverifiedWrite(const std::string& thenEnglish, const std::string& thenChinese);
    void FillPortList();
    void ShowSystemMenu(const QPoint& globalPos);

    int32_t m_bConnected = 0;
    FormControls m_form;
    QMenu* m_sysMenu = nullptr;
    bool m_initDone = false;
    std::map<int, std::unique_ptr<CycleClock::Timer>> m_timers;
    std::mutex m_uiCallsMutex;
    std::deque<std::shared_ptr<UiCall>> m_uiCalls;  // posted by other threads, run in order
    int m_uiWaits = 0;  // guarded by the host's wake lock
    std::vector<std::function<void(const ConnectionChange&)>> m_connectionWatchers;
    std::vector<std::function<void(bool)>> m_cycleWatchers;
    int m_cycleStarting = 0;   // Read or Write commands under way (a Write's settle included)
    unsigned m_cycleTimers = 0;  // bit 1 << id of each cycle timer running
    bool m_cycleWasRunning = false;
    // A Write's sentences went out (all of them unless m_writeInPart) and its read-back has not
    // answered yet: its time-out owes the note. Cleared by the VSD reply on the receive thread.
    std::atomic<bool> m_writeUnverified{false};
    // The last Read of this connection, kept by the receive thread at its VSD reply and dropped
    // at every change of the connection.
    mutable std::mutex m_lastReadMutex;
    std::optional<ReadProof> m_lastRead;
    // Keeps what this VSD reply ended, a Read or a Write's read-back, and what it said.
    void KeepLastRead(bool writeConfirmed, const BurstReceipt& receipt);
    // Under m_lastReadMutex: what the last Read or read-back said, with the replies that no query
    // burst asked for since laid over it. Emptied as a Read's queries or a Write's sentences go
    // out, and as the connection changes.
    BurstReceipt m_cycleReceipt;
    void ForgetCycleReceipt();
    // On the receive thread, for a reply of a burst no Read or read-back started (a query typed
    // by hand): it adds to what the last cycle said, and the fields it carries take its word.
    void TakeUnaskedReply();
    void StoreGaps(const ReadGaps& gaps);
    bool m_writeInPart = false;
    std::string m_lostPort;  // the port let go of last because it went away, as the note named it
    // Last, so it goes first: the receive thread has ended by then (the destructor's Shutdown).
    std::unique_ptr<DialogTools> m_tools;
};
