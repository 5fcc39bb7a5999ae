#include "tools/unit_finder.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <utility>

#include "form/message_box.h"
#include "link/device_identity.h"
#include "link/port_presence.h"
#include "tools/unit_probe_run.h"
#include "res/control_ids.h"
#include "tools/dialog_link.h"

namespace {

// Empty until a hook is set, in which case Finish uses it instead of the modal list.
UnitChoiceHook& ChoiceHook() {
    static UnitChoiceHook g_hook;
    return g_hook;
}

SerialScanHook& ScanHook() {
    static SerialScanHook g_hook;
    return g_hook;
}

// "COM3 (/dev/ttyUSB2)", or the path alone when no COM entry names it.
QString PortName(const FindCandidate& c) {
    const QString device = QString::fromStdString(c.device);
    return c.com > 0 ? QStringLiteral("COM%1 (%2)").arg(c.com).arg(device) : device;
}

QString UnitLine(const FindOutcome& o) { return PortName(o.candidate) + QStringLiteral(" — ") + o.detail; }

// The user's pick among several units, in a small modal list.
int AskWhichUnit(QWidget* owner, const std::vector<FindOutcome>& units) {
    QDialog chooser(owner);
    chooser.setWindowTitle(ApplicationName());
    chooser.setAccessibleName(QString::fromUtf8("Choose the unit (选择设备)"));
    auto* label = new QLabel(QString::fromUtf8("Several units answered. Choose one (多个设备应答，请选择):"), &chooser);
    auto* list = new QListWidget(&chooser);
    list->setAccessibleName(QString::fromUtf8("Units that answered (应答的设备)"));
    label->setBuddy(list);
    for (const FindOutcome& unit : units) list->addItem(UnitLine(unit));
    // A row is current from the start, so accepting at once still returns a valid index.
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &chooser);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &chooser, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &chooser, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemActivated, &chooser, &QDialog::accept);
    auto* layout = new QVBoxLayout(&chooser);
    layout->addWidget(label);
    layout->addWidget(list);
    layout->addWidget(buttons);
    list->setFocus();
    // Rows were added in the order of units, so the row number is also the index into that vector.
    return chooser.exec() == QDialog::Accepted ? list->currentRow() : -1;
}

}  // namespace

// Returns the former hook, so a caller can put it back afterwards.
UnitChoiceHook SetUnitChoiceHook(UnitChoiceHook hook) { return std::exchange(ChoiceHook(), std::move(hook)); }

SerialScanHook SetSerialScanHook(SerialScanHook hook) { return std::exchange(ScanHook(), std::move(hook)); }

UnitFinder::UnitFinder(DialogLink& dlg) : m_dlg(dlg) {}

// The worker uses this object's members, and destroying a joinable std::thread ends the program,
// so the join must come first. Qt drops a Finish still queued when the object goes.
UnitFinder::~UnitFinder() {
    if (m_worker.joinable()) m_worker.join();  // a probe ends within its time-out
}

void UnitFinder::Start() {
    if (m_worker.joinable()) return;
    std::vector<FindCandidate> candidates = FindCandidates(ScanHook() ? ScanHook()() : ListSerialDevices());
    if (candidates.empty()) {
        m_outcomes.clear();
        ShowMessageBox(&m_dlg.Window(), QString::fromUtf8("No serial device is present (没有串口设备)."), MsgIcon::Information);
        emit finished();
        return;
    }
    // The dialog's own open port is not probed: its unit is already in reach.
    std::string own;
    if (const std::optional<ConnectedPort> port = m_dlg.Connection()) own = DeviceIdentity(port->device);
    std::vector<FindOutcome> skipped;
    std::vector<FindCandidate> probed;
    for (FindCandidate& c : candidates) {
        if (!own.empty() && DeviceIdentity(c.device) == own) {
            skipped.push_back({std::move(c), false, QStringLiteral("connected here"),
                               QString::fromUtf8("connected in this window, not probed (本窗口已连接)")});
        } else {
            probed.push_back(std::move(c));
        }
    }
    emit busyChanged(true);
    m_worker = std::thread([this, probed = std::move(probed), skipped = std::move(skipped)]() mutable {
        std::vector<FindOutcome> outcomes = ProbeCandidates(probed);
        for (FindOutcome& s : skipped) outcomes.push_back(std::move(s));
        {
            std::lock_guard lock(m_doneMutex);
            m_done = std::move(outcomes);
        }
        // Posted by name, carrying nothing: the outcomes cross under the lock above.
        QMetaObject::invokeMethod(this, "Finish", Qt::QueuedConnection);
    });
}

void UnitFinder::Finish() {
    // Posting Finish is the worker's last step, so this wait is short. It also makes Busy() false
    // before busyChanged(false) is emitted.
    if (m_worker.joinable()) m_worker.join();
    {
        std::lock_guard lock(m_doneMutex);
        m_outcomes = std::move(m_done);
        // A moved-from vector has no specified content; clearing it leaves a known empty state for
        // the next run.
        m_done.clear();
    }
    emit busyChanged(false);

    std::vector<FindOutcome> units;
    for (const FindOutcome& o : m_outcomes) {
        if (o.unit) units.push_back(o);
    }
    if (units.size() == 1) {
        Select(units[0]);
    } else if (units.size() > 1) {
        const int pick = ChoiceHook() ? ChoiceHook()(&m_dlg.Window(), units) : AskWhichUnit(&m_dlg.Window(), units);
        // A cancelled choice gives -1, and a hook may return any number, so the index is checked
        // before use; otherwise the port box stays as it was.
        if (pick >= 0 && static_cast<size_t>(pick) < units.size()) Select(units[static_cast<size_t>(pick)]);
    } else {
        QString text = QString::fromUtf8("No unit answered (未找到设备).\n\nDevices tried (已尝试的设备):\n");
        for (const FindOutcome& o : m_outcomes) text += QStringLiteral("• ") + UnitLine(o) + u'\n';
        ShowMessageBox(&m_dlg.Window(), text.trimmed(), MsgIcon::Exclamation);
    }
    emit finished();
}

// The unit's COM entry, or its device path typed into the box when no entry names it (Connect
// opens a typed path). The keyboard goes to the list, so a screen reader says what was chosen.
void UnitFinder::Select(const FindOutcome& unit) {
    auto* combo = qobject_cast<QComboBox*>(m_dlg.Control(IDC_PORT));
    if (combo == nullptr) return;
    // Entries are taken to run from COM1 upwards, so COM3 is index 2. A number beyond the list
    // falls back to the device path.
    if (unit.candidate.com > 0 && unit.candidate.com <= combo->count()) {
        combo->setCurrentIndex(unit.candidate.com - 1);
        combo->setEditText(combo->itemText(unit.candidate.com - 1));
    } else {
        combo->setEditText(QString::fromStdString(unit.candidate.device));
    }
    combo->setFocus(Qt::OtherFocusReason);
}
