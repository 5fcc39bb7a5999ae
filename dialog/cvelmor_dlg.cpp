// The main dialog's life: construction, initialisation, the window menu and closing.
#include "dialog/cvelmor_dlg.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include <cstdio>

#include "tools/dialog_tools.h"
#include "form/form_builder.h"
#include "res/resource.h"
#include "res/resource_strings.h"
#include "link/port_map.h"

// Resources compiled into a static library are registered by hand.
static void InitArtwork() { Q_INIT_RESOURCE(velmor); }

namespace {

constexpr int kPortEntryRole = Qt::UserRole;  // the entry's text as inserted, line feed included

}  // namespace

CvelmorDlg::CvelmorDlg(QWidget* pParent) : QDialog(pParent) {
    InitArtwork();
    m_form = BuildForm(*this, kMainDialogTemplate);
    m_hIcon = QIcon(QString::fromUtf8(kIconPath));

    // Qt cannot add items to a window manager's window menu, so the dialog keeps its own.
    m_sysMenu = new QMenu(this);
    QAction* close = m_sysMenu->addAction(QString::fromUtf8("关闭(&C)"));
    close->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(close, &QAction::triggered, this, [this] { OnSysCommand(SC_CLOSE); });
    auto* altSpace = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(altSpace, &QShortcut::activated, this, [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
    ConnectCommands();
    m_tools = std::make_unique<DialogTools>(*this);
}

CvelmorDlg::~CvelmorDlg() {
    // The thread calls back into this object; it ends before anything of it goes away.
    Shutdown();
}

int CvelmorDlg::DoModal() { return exec(); }

void CvelmorDlg::OnLineReceived(std::string_view line) {
    if (m_tools) m_tools->LineReceived(line, LineArrival());
}

void CvelmorDlg::OnLineSent(std::string_view sentence) {
    if (m_tools) m_tools->LineSent(sentence);
}

// On this thread, where Connect alone attaches and releases the port.
std::optional<ConnectedPort> CvelmorDlg::Connection() const {
    const CxSerialPort* port = m_pSerial.load();
    if (m_bConnected == 0 || port == nullptr) return std::nullopt;
    return ConnectedPort{port->DisplayName(), port->DevicePath()};
}

void CvelmorDlg::WatchConnection(std::function<void(const ConnectionChange&)> watcher) {
    m_connectionWatchers.push_back(std::move(watcher));
}

std::optional<ReadProof> CvelmorDlg::LastRead() const {
    std::lock_guard lock(m_lastReadMutex);
    return m_lastRead;
}

void CvelmorDlg::KeepLastRead(bool writeConfirmed, const BurstReceipt& receipt) {
    ReadProof proof{DeviceSnapshot(), receipt, writeConfirmed};
    std::lock_guard lock(m_lastReadMutex);
    if (m_lastRead) proof.writeConfirmed = proof.writeConfirmed || m_lastRead->writeConfirmed;
    m_lastRead = proof;
}

void CvelmorDlg::TellConnectionWatchers(const ConnectionChange& change) {
    {
        std::lock_guard lock(m_lastReadMutex);
        m_lastRead.reset();  // a new connection, or none: nothing read on it yet
        m_cycleReceipt = BurstReceipt{};
    }
    for (const auto& watcher : m_connectionWatchers) watcher(change);
}

void CvelmorDlg::ForgetCycleReceipt() {
    std::lock_guard lock(m_lastReadMutex);
    m_cycleReceipt = BurstReceipt{};
}

void CvelmorDlg::TakeUnaskedReply() {
    {
        std::lock_guard lock(m_lastReadMutex);
        m_cycleReceipt = WithLaterReplies(m_cycleReceipt, Receipt());
    }
    StoreGaps(GapsAfterUnaskedReplies({m_unreadFields.load(), m_voyageUnread.load(), 0}, Receipt()));
}

void CvelmorDlg::StoreGaps(const ReadGaps& gaps) {
    m_unreadFields.store(gaps.fields);
    m_voyageUnread.store(gaps.voyage);
}

// A Write holds receiving off from its first sentence to its read-back (HoldListening), so this
// never turns receiving on in the middle of a command.
void CvelmorDlg::KeepReceiving() {
    if (m_bConnected != 0) KeepListening();
}

bool CvelmorDlg::OnInitDialog() {
    UpdateData(false);
    WatchUserEdits();

    if (QMenu* menu = GetSystemMenu()) {
        const QString about = LoadResString(IDS_ABOUTBOX);
        if (!about.isEmpty()) {
            menu->addSeparator();
            QAction* item = menu->addAction(about);
            connect(item, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
        }
    }

    setWindowIcon(m_hIcon);  // one icon serves as the large and the small one

    FillPortList();
    if (m_comboPort != nullptr) m_comboPort->setCurrentIndex(0);

    StartReceiveThread();

    setWindowTitle(QStringLiteral("Brintel Quaymate"));
    return true;
}

// Entry i is "COM<i+1>\n", inserted at index i so that COM10 stays tenth. The list shows it
// without its line feed, and names the device it opens in its tooltip.
void CvelmorDlg::FillPortList() {
    if (m_comboPort == nullptr) return;
    for (int i = 0; i < kPortCount; ++i) {
        char entry[16];
        const int n = std::snprintf(entry, sizeof entry, "COM%d\n", i + 1);
        const QByteArray text(entry, n > 0 ? n : 0);
        m_comboPort->insertItem(i, QString::fromLatin1(text).chopped(1));
        m_comboPort->setItemData(i, text, kPortEntryRole);
        m_comboPort->setItemData(i, QString::fromStdString(ComDevicePath(i + 1)), Qt::ToolTipRole);
    }
    // The box itself names the device of the entry it shows.
    auto showDevice = [this](int index) {
        m_comboPort->setToolTip(m_comboPort->itemData(index, Qt::ToolTipRole).toString());
    };
    connect(m_comboPort, &QComboBox::currentIndexChanged, this, showDevice);
    showDevice(m_comboPort->currentIndex());
}

std::string CvelmorDlg::GetPortEntryText(int index) {
    return CallOnUiThread<std::string>(
        [this, index] {
            if (m_comboPort == nullptr || index < 0 || index >= m_comboPort->count()) return std::string();
            return m_comboPort->itemData(index, kPortEntryRole).toByteArray().toStdString();
        },
        std::string());
}

void CvelmorDlg::showEvent(QShowEvent* event) {
    if (!m_initDone) {
        m_initDone = true;
        if (OnInitDialog()) {
            if (QWidget* first = m_form.FirstTabStop()) first->setFocus(Qt::TabFocusReason);
        }
    }
    QDialog::showEvent(event);
}

void CvelmorDlg::OnOK() {
    if (UpdateData(true)) accept();
}

void CvelmorDlg::keyPressEvent(QKeyEvent* event) {
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!enter) {
        QDialog::keyPressEvent(event);  // Escape: closes without an exchange
        return;
    }
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
    } else {
        OnOK();
    }
    event->accept();
}

void CvelmorDlg::done(int result) {
    if (CxSerialPort* opening = m_opening.load()) opening->CancelReads();
    Shutdown();
    QDialog::done(result);
}

void CvelmorDlg::contextMenuEvent(QContextMenuEvent* event) {
    ShowSystemMenu(event->globalPos());
    event->accept();
}

void CvelmorDlg::ShowSystemMenu(const QPoint& globalPos) { m_sysMenu->exec(globalPos); }

void CvelmorDlg::OnSysCommand(unsigned nID, intptr_t /*lParam*/) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        emit aboutBoxRequested();
    } else if ((nID & 0xFFF0) == SC_CLOSE) {
        close();
    }
}
