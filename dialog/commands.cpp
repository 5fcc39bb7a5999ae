// Connect, Read and Write, the cycles' time-outs, and the end of a cycle on the VSD reply.
#include "dialog/commands.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QEventLoop>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <iterator>
#include <memory>
#include <thread>

#include "dialog/cvelmor_dlg.h"
#include "dialog/cycle_clock.h"
#include "form/field_boxes.h"
#include "protocol/cycle_timing.h"
#include "protocol/sentences.h"
#include "protocol/wire_text.h"
#include "link/port_address.h"
#include "link/port_loss.h"
#include "tasks/write_rules.h"
#include "tasks/write_send.h"
#include "tasks/write_words.h"
#include "tools/dialog_tools.h"
#include "tools/form_hints.h"

int32_t g_nReadTicks = 0;
int32_t g_nWriteTicks = 0;
std::atomic<int32_t> g_bWriting{0};

namespace {

namespace timing = cycle_timing;
constexpr int kTickMs = static_cast<int>(timing::kTick.count());

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

using Clock = std::chrono::steady_clock;
constexpr const char* kReadTimeoutText = "Read Fail!Timeout!（读取失败！超时！）";
constexpr const char* kWriteTimeoutText = "Write Fail!Timeout!（写入失败！超时！）";
// What ended a Write that the line stopped taking, for its note.
constexpr const char* kStalledEnglish = "the port took no more output";
constexpr const char* kStalledChinese = "端口不再接受输出";

}  // namespace

void CvelmorDlg::ConnectCommands() {
    auto clicked = [this](int id, void (CvelmorDlg::*handler)()) {
        if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(id))) {
            connect(button, &QAbstractButton::clicked, this, [this, handler] { (this->*handler)(); });
        }
    };
    clicked(IDC_CONNECT, &CvelmorDlg::OnConnectClicked);
    clicked(IDC_READ, &CvelmorDlg::OnReadClicked);
    clicked(IDC_WRITE, &CvelmorDlg::OnWriteClicked);
    connect(this, &CvelmorDlg::timerElapsed, this, &CvelmorDlg::OnTimer);
    // The template's caption stays as it is; its description is set with it.
    if (auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_CONNECT))) {
        SetConnectCaption(button->text().toUtf8().constData());
    }
}

// The caption is the template's terse state; the accessible description says it in words, with
// the port, and follows every change of the caption (a later release included).
void CvelmorDlg::SetConnectCaption(const char* utf8) {
    auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(IDC_CONNECT));
    if (button == nullptr) return;
    button->setText(Text(utf8));
    const CxSerialPort* port = m_pSerial.load();
    if (port != nullptr) {
        button->setAccessibleDescription(QString::fromUtf8("Connected to ") +
                                         QString::fromStdString(PortLabel(port->DisplayName(), port->DevicePath())) +
                                         QString::fromUtf8("; press to disconnect (已连接，按下断开)"));
    } else {
        button->setAccessibleDescription(
            QString::fromUtf8("Not connected; press to connect to the selected port (未连接，按下连接所选端口)"));
    }
}

void CvelmorDlg::OnConnectClicked() {
    if (m_bConnected == 0) {
        std::string whyBusy;
        std::string problem;
        if (!OpenSelectedPort(whyBusy, problem)) {
            if (!isVisible()) return;  // closed while a network port was being reached: nothing to say
            // A port that another program holds is no fault of the cable: the box says who. A
            // network port says what went wrong on the way.
            QString box = Text("Open Failure!!\n");
            if (!whyBusy.empty()) box += Text("The port is busy (端口被占用): ") + QString::fromStdString(whyBusy);
            if (!problem.empty()) box += QString::fromStdString(problem);
            AfxMessageBox(box, MsgIcon::Exclamation);
            return;
        }
        SetConnectCaption("Connected(已连接)");
        m_bConnected = 1;
        m_lostPort.clear();
        TellConnectionWatchers({true, {}});
        return;
    }
    if (m_pSerial.load() != nullptr) {
        m_bConnected = 0;
        ReleasePort();
    }
    SetConnectCaption("NOT Connected(未连接)");
    m_bConnected = 0;
    TellConnectionWatchers({false, {}});
}

void CvelmorDlg::OnPortLost() {
    // Only this thread writes m_pSerial: the release waits for it, whoever saw the loss. The
    // port stays valid meanwhile; a send to it fails at once. Posted by name, carrying nothing:
    // what the release needs it reads from the port's atomics.
    QMetaObject::invokeMethod(this, "ReleaseLostPort", Qt::QueuedConnection);
}

void CvelmorDlg::ReleaseLostPort() {
    const CxSerialPort* port = m_pSerial.load();
    // A disconnect (or another Connect) since the loss was seen has dealt with it already.
    if (port == nullptr || !PortLost() || m_bConnected == 0) return;
    m_lostPort = PortLabel(port->DisplayName(), port->DevicePath());
    // The hand-over of a disconnect; a cycle under way keeps its timer and ends with its time-out.
    m_bConnected = 0;
    ReleasePort();
    SetConnectCaption("NOT Connected(未连接)");
    TellConnectionWatchers({false, m_lostPort + " went away: disconnected（设备已断开）"});
}

void CvelmorDlg::NoteUnverifiedWrite(const std::string& thenEnglish, const std::string& thenChinese) {
    m_writeUnverified.store(false);
    if (m_tools == nullptr) return;
    m_tools->Remark(UnverifiedWriteWords(m_writeInPart, thenEnglish) + "（" +
                    UnverifiedWriteWordsChinese(m_writeInPart, thenChinese) + "）");
}

// The selected entry's COM number; a device path or a network port's URL typed into the box
// opens that, named as typed (no COM number then). Text that names no port is port 0, as when no
// entry is selected.
bool CvelmorDlg::OpenSelectedPort(std::string& whyBusy, std::string& problem) {
    const int index = GetPortSelection();
    const QString typed = m_comboPort != nullptr ? m_comboPort->currentText().trimmed() : QString();
    PortAddressParse typedPort = ParsePortAddress(QFile::encodeName(typed).toStdString());
    std::unique_ptr<CxSerialPort> port;
    if (index < 0 && typedPort.address) {
        port = std::make_unique<CxSerialPort>(std::move(*typedPort.address));
    } else {
        port = std::make_unique<CxSerialPort>(index + 1);
    }
    if (!OpenOffTheWindow(*port)) {
        whyBusy = port->BusyReason();
        problem = port->OpenProblem();
        if (problem.empty()) problem = port->DeniedReason();
        return false;
    }
    port->Setup(nullptr);
    AttachPort(port.release());
    return true;
}

// A local device opens at once. A network port's name lookup, connection and settings take up to
// their time-out: they run on a thread of their own while the window goes on drawing itself (it
// takes no input meanwhile), and closing the dialog ends them at once.
bool CvelmorDlg::OpenOffTheWindow(CxSerialPort& port) {
    if (!port.LeadsToNetwork()) return port.Open();
    QEventLoop wait;
    bool opened = false;
    m_opening.store(&port);
    std::thread opener([&] {
        opened = port.Open();
        // By name: the posted call is then made inside Qt, like the dialog's other cross-thread calls.
        QMetaObject::invokeMethod(&wait, "quit", Qt::QueuedConnection);
    });
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    opener.join();
    m_opening.store(nullptr);
    return opened && isVisible();
}

void CvelmorDlg::OnReadClicked() {
    if (m_bConnected == 0) {
        MessageBox(Text("Serial is not connect!"));
        return;
    }
    const CycleStart cycle(*this);
    g_nReadTicks = 0;
    g_bWriting.store(0);
    ForgetCycleReceipt();
    // A line that takes no output ends the cycle as one that gets no answer, and no later.
    if (SendQueries(Clock::now() + timing::kCycleTimeout) == SendOutcome::kStalled) {
        MessageBox(Text(kReadTimeoutText));
        return;
    }
    SetTimer(kReadTimerId, kTickMs);
}

void CvelmorDlg::OnWriteClicked() {
    if (m_bConnected == 0) {
        MessageBox(Text("Serial is not connect!"));
        return;
    }
    const CycleStart cycle(*this);
    // A box whose reply was missing or damaged still shows what it held before (another unit's
    // value, say): sending it would write what neither the unit nor the user said. The boxes
    // the user set are already out of m_unreadFields; the texts are judged once read below.
    const SendBackCheck check = CheckSendBack({m_unreadFields.load(), m_voyageUnread.load()}, 0, DeviceConfig{},
                                              SendBackProof::kFieldsSaidWhole);
    if (!check.Said()) {
        std::string unread = FieldKeys(check.unsaid);
        if (check.voyageUnsaid) unread += unread.empty() ? "voyage data" : ", voyage data";
        AfxMessageBox(Text("Not written: the last Read did not bring these fields whole: ") +
                      QString::fromStdString(unread) +
                      Text(". Read again, or enter them yourself.\n（未写入：上次读取未完整得到这些字段，请重新读取或自行输入。）"));
        return;
    }
    const ListenHold noReplies = HoldListening();  // off until the read-back; the hold ends as this returns
    m_writeUnverified.store(false);
    g_bWriting.store(1);
    g_nWriteTicks = 0;
    if (!UpdateData(true)) return;
    // Zeroed, so nothing after the terminator reaches the record.
    DeviceConfig texts;
    GetDlgItemText(IDC_NAME, texts.name, sizeof texts.name);
    GetDlgItemText(IDC_CALLSIGN, texts.callSign, sizeof texts.callSign);
    // A text the unit reported may hold what would end its field in the sentence.
    if (const FieldSet unsendable = UnsendableTexts(texts, kAllWritableFields); unsendable != 0) {
        std::string what;
        for (const UnsendableText& t : NameUnsendableTexts(texts, unsendable)) {
            what += (what.empty() ? "" : ", ") + std::string(t.key) + " holds " + t.byte;
        }
        AfxMessageBox(Text("Not written: ") + QString::fromStdString(what) +
                      Text(", which cannot be sent back. Enter it yourself.\n（未写入：含有无法写回的字符，请自行输入。）"));
        return;
    }

    // The form's values go into the record, and the sentences are built from it: the numbers are
    // the values that validation accepted, so the unit gets what was checked; the voyage fields go
    // back as last read from the unit. A line that stalls stops the sending at the cycle's
    // time-out; the rest is not sent.
    DeviceConfig record;
    {
        std::lock_guard lock(m_deviceMutex);
        StoreFormValues(m_device, texts);
        record = m_device;
    }
    ForgetCycleReceipt();  // from the first sentence on, the last Read's word is no longer the unit's
    const WriteSend send =
        SendWriteSentences(*this, record, Clock::now() + timing::kCycleTimeout,
                           {{}, [this](const DeviceConfig& sent) {
                                std::lock_guard lock(m_deviceMutex);
                                RememberWritten(sent);
                            }});
    const bool stalled = send.ended == SendOutcome::kStalled;
    const size_t sent = send.sent;  // sentences that went out whole
    // From the first sentence on the unit may hold what was sent: an end without a read-back
    // says so.
    m_writeInPart = sent < std::size(kConfigBuilders);
    m_writeUnverified.store(sent > 0);

    if (stalled) {
        if (m_writeUnverified.load()) NoteUnverifiedWrite(kStalledEnglish, kStalledChinese);
        MessageBox(Text(kWriteTimeoutText));
        return;
    }

    // The unit needs this long to store its configuration before it is asked back.
    CurrentCycleClock().Sleep(timing::kWriteSettle);
    if (SendQueries(Clock::now() + timing::kCycleTimeout) == SendOutcome::kStalled) {
        if (m_writeUnverified.load()) NoteUnverifiedWrite(kStalledEnglish, kStalledChinese);
        MessageBox(Text(kWriteTimeoutText));
        return;
    }
    SetTimer(kWriteTimerId, kTickMs);
}

void CvelmorDlg::WatchUserEdits() {
    for (const FieldBoxes& f : kFieldBoxes) {
        const FieldSet bit = FieldBit(f.field);
        const auto setByUser = [this, bit] { m_unreadFields.fetch_and(~bit); };
        for (const int id : f.ids) {
            QWidget* box = id != 0 ? GetDlgItem(id) : nullptr;
            if (auto* edit = qobject_cast<QLineEdit*>(box)) {
                connect(edit, &QLineEdit::textEdited, this, setByUser);
            } else if (auto* button = qobject_cast<QAbstractButton*>(box)) {
                connect(button, &QAbstractButton::clicked, this, setByUser);
            }
        }
    }
}

void CvelmorDlg::OnTimer(int nIDEvent) {
    if (nIDEvent == kReadTimerId) {
        if (g_nReadTicks++ >= timing::kQuietTicks) {
            KillTimer(kReadTimerId);
            MessageBox(Text(kReadTimeoutText));
        }
    } else if (nIDEvent == kWriteTimerId) {
        if (g_nWriteTicks++ >= timing::kQuietTicks) {
            KillTimer(kWriteTimerId);
            if (m_writeUnverified.load()) {
                if (m_bConnected == 0 && !m_lostPort.empty()) {
                    NoteUnverifiedWrite(m_lostPort + " went away", "设备已断开");
                } else {
                    NoteUnverifiedWrite("no VSD reply within " + std::to_string(timing::kCycleTimeout.count()) + " ms",
                                        "回读在 " + std::to_string(timing::kCycleTimeout.count()) + " 毫秒内无应答");
                }
            }
            MessageBox(Text(kWriteTimeoutText));
        }
    }
}

// On the receive thread, after a VSD reply has been parsed: every step below runs on the
// user-interface thread, and this thread waits until the result box is closed.
void CvelmorDlg::OnVoyageData() {
    char text[20];
    const int n = std::snprintf(text, sizeof text, "%u", unsigned{DeviceSnapshot().shipType});
    SetDlgItemText(IDC_SHIPTYPE, std::string_view(text, n > 0 ? static_cast<size_t>(n) : 0));
    // The unit has said what it holds: a note that it may hold a Write unconfirmed is over.
    RunOnUiThread([this] {
        if (m_tools != nullptr && m_tools->Hints() != nullptr) m_tools->Hints()->ClearNote();
    });
    // The reply of a query typed by hand was laid over the last cycle's word as it came
    // (TakeUnaskedReply); the reply that ends a Read or a read-back starts that word afresh.
    const BurstReceipt& burst = Receipt();
    const bool asked = burst.burst == QueryBurst();
    BurstReceipt said;
    {
        std::lock_guard lock(m_lastReadMutex);
        if (asked) m_cycleReceipt = burst;
        said = m_cycleReceipt;
    }
    if (g_bWriting.load() == 0) {
        if (asked) StoreGaps(GapsAfterRead(burst));
        KillTimer(kReadTimerId);
        KeepLastRead(false, said);
        MessageBox(Text("Successful Reading!"));
        return;
    }
    KillTimer(kWriteTimerId);
    m_writeUnverified.store(false);  // the read-back has answered
    bool confirmed;
    {
        std::lock_guard lock(m_deviceMutex);
        confirmed = JudgeReadBack(g_lastWritten, m_device, said).Confirmed();
    }
    // What a damaged reply of the read-back stored is on the form now: the next Write may not
    // send it back unseen.
    if (asked) StoreGaps(GapsAfterReadBack(burst));
    KeepLastRead(confirmed, said);
    MessageBox(Text(confirmed ? "Successful Writing!!" : "Fail Writing!!"));
}
