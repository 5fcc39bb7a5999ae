// Form operations by control ID, callable from any thread, and the window timers.
#include <QAbstractButton>
#include <QComboBox>
#include <QMetaObject>
#include <QThread>

#include <cstring>

#include "form/cp936_text.h"
#include "dialog/commands.h"
#include "dialog/cvelmor_dlg.h"

// The call travels in our own queue, under our own lock, so that its hand-over is visible to
// the thread checkers; the posted invocation only says that there is work.
UiCall::End CvelmorDlg::RunOnUiThread(std::function<void()> work) {
    if (QThread::currentThread() == thread()) {
        work();
        return UiCall::End::kRan;
    }
    if (IsStopping()) return UiCall::End::kDialogEnded;
    auto call = std::make_shared<UiCall>(std::move(work));
    {
        std::lock_guard lock(m_uiCallsMutex);
        m_uiCalls.push_back(call);
    }
    // Posted to the dialog: if the dialog goes first, the invocation is dropped, and the host
    // has stopped by then (the destructor's Shutdown), which ends the wait below.
    QMetaObject::invokeMethod(this, "RunUiCalls", Qt::QueuedConnection);
    WaitUntil([&call] { return call->Ended(); }, [this] { ++m_uiWaits; });
    return call->Outcome();
}

int CvelmorDlg::UiCallsThatWaited() {
    int count = 0;
    Wake([&] { count = m_uiWaits; });
    return count;
}

void CvelmorDlg::RunUiCalls() {
    std::deque<std::shared_ptr<UiCall>> calls;
    {
        std::lock_guard lock(m_uiCallsMutex);
        calls.swap(m_uiCalls);
    }
    for (const std::shared_ptr<UiCall>& call : calls) {
        const UiCall::End end = call->Run(IsStopping());
        Wake([&call, end] { call->Finish(end); });
    }
}

bool CvelmorDlg::SetDlgItemText(int id, std::string_view text) {
    return CallOnUiThread<bool>(
        [this, id, bytes = std::string(text)] {
            QWidget* control = GetDlgItem(id);
            if (control == nullptr) return false;
            SetControlText(control, FromCp936(bytes));
            return true;
        },
        false);
}

int CvelmorDlg::GetDlgItemText(int id, char* buffer, int n) {
    if (buffer == nullptr || n <= 0) return 0;
    const std::string bytes =
        CallOnUiThread<std::string>([this, id] { return ToCp936(ControlText(GetDlgItem(id))); }, std::string());
    const size_t len = Cp936Prefix(bytes, static_cast<size_t>(n - 1));
    std::memcpy(buffer, bytes.data(), len);
    buffer[len] = '\0';
    return static_cast<int>(len);
}

void CvelmorDlg::CheckDlgButton(int id, int check) {
    RunOnUiThread([this, id, check] {
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) button->setChecked(check != 0);
    });
}

int CvelmorDlg::IsDlgButtonChecked(int id) {
    return CallOnUiThread<int>(
        [this, id] {
            auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id));
            return button != nullptr && button->isChecked() ? 1 : 0;
        },
        0);
}

// The box's text decides: the entry it shows, or none when it has been edited into another text.
int CvelmorDlg::GetPortSelection() {
    return CallOnUiThread<int>(
        [this] {
            if (m_comboPort == nullptr) return -1;
            const int current = m_comboPort->currentIndex();
            if (current >= 0 && m_comboPort->itemText(current) == m_comboPort->currentText()) return current;
            return m_comboPort->findText(m_comboPort->currentText(), Qt::MatchFixedString);
        },
        -1);
}

int CvelmorDlg::MessageBox(const QString& text) {
    return CallOnUiThread<int>([this, text] { return ShowMessageBox(this, text, MsgIcon::None); }, 0);
}

// A box that names no icon gets the exclamation mark.
int CvelmorDlg::AfxMessageBox(const QString& text, MsgIcon icon) {
    const MsgIcon shown = icon == MsgIcon::None ? MsgIcon::Exclamation : icon;
    return CallOnUiThread<int>([this, text, shown] { return ShowMessageBox(this, text, shown); }, 0);
}

// Each update reaches the form synchronously, one after the other, as the receive side makes it.
void CvelmorDlg::ApplyFormUpdates(const std::vector<FormUpdate>& updates) {
    for (const FormUpdate& u : updates) {
        if (u.isCheck) {
            CheckDlgButton(u.id, u.check);
        } else {
            SetDlgItemText(u.id, u.text);
        }
    }
}

// Each field as the reply that carries it shows it in a Read, and the ship type as the end of a
// Read shows it.
void CvelmorDlg::ShowFields(const DeviceConfig& device, FieldSet fields) {
    std::vector<FormUpdate> updates;
    for (const WritableField& f : kWritableFields) {
        if ((fields & FieldBit(f)) == 0) continue;
        m_unreadFields.fetch_and(~FieldBit(f));
        ShowField(IdOf(f), device, updates);
    }
    ApplyFormUpdates(updates);
}

void CvelmorDlg::OnReply(ReplyKind kind, const DeviceConfig& device) {
    // Before the boxes change, so that a Write pressed meanwhile already finds a damaged reply.
    if (Receipt().burst != QueryBurst()) TakeUnaskedReply();
    ApplyFormUpdates(FormUpdatesFor(kind, device));
    if (kind == ReplyKind::kVsd) OnVoyageData();
}

// Each timer comes from the cycle clock, so that a test can move time itself; ticks arrive as
// timerElapsed(id) on the user-interface thread.
void CvelmorDlg::SetTimer(int id, int milliseconds) {
    RunOnUiThread([this, id, milliseconds] {
        std::unique_ptr<CycleClock::Timer>& timer = m_timers[id];
        if (!timer) timer = CurrentCycleClock().MakeTimer([this, id] { emit timerElapsed(id); });
        timer->Start(std::chrono::milliseconds(milliseconds));
        if (id == kReadTimerId || id == kWriteTimerId) m_cycleTimers |= 1u << id;
        CycleMayHaveChanged();
    });
}

void CvelmorDlg::KillTimer(int id) {
    RunOnUiThread([this, id] {
        if (auto it = m_timers.find(id); it != m_timers.end()) it->second->Stop();
        if (id == kReadTimerId || id == kWriteTimerId) m_cycleTimers &= ~(1u << id);
        CycleMayHaveChanged();
    });
}
