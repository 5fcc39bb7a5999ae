#include "tools/traffic_panel.h"

#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

#include "form/message_box.h"
#include "form/file_prompt.h"
#include "tools/console_line.h"
#include "tools/traffic_text.h"

namespace {

// Milliseconds from a wake-up to the drain; lines that arrive meanwhile join the same batch.
constexpr int kBatchMs = 100;


QPushButton* MakeButton(const char* text, const char* accessibleName, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    // In a dialog, push buttons are auto-default, and Enter could then press one of these by
    // accident.
    button->setAutoDefault(false);
    button->setAccessibleName(QString::fromUtf8(accessibleName));
    return button;
}

}  // namespace

TrafficPanel::TrafficPanel(TrafficRecorder& recorder, std::function<QString()> mmsi, QWidget* parent)
    : QWidget(parent), m_recorder(recorder), m_mmsi(std::move(mmsi)), m_model(this) {
    setObjectName(QStringLiteral("TrafficPanel"));
    setAccessibleName(QString::fromUtf8("Traffic (通信记录)"));

    auto* title = new QLabel(QString::fromUtf8("Traffic (通信记录)"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("TrafficStatus"));
    m_pause = MakeButton("Pause(暂停)", "Pause traffic (暂停)", this);
    m_pause->setObjectName(QStringLiteral("TrafficPause"));
    m_pause->setCheckable(true);
    m_clear = MakeButton("Clear(清除)", "Clear traffic (清除)", this);
    m_clear->setObjectName(QStringLiteral("TrafficClear"));
    m_saveLog = MakeButton("Save log...(保存日志)", "Save log (保存日志)", this);
    m_saveLog->setObjectName(QStringLiteral("TrafficSaveLog"));

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("TrafficView"));
    m_view->setAccessibleName(QString::fromUtf8("Traffic lines (通信记录)"));
    m_view->setModel(&m_model);
    m_view->setUniformItemSizes(true);  // the view then measures one line, not ten thousand
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(font().pointSize());
    m_view->setFont(mono);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(title);
    header->addSpacing(8);
    header->addWidget(m_status, 1);
    header->addWidget(m_pause);
    header->addWidget(m_clear);
    header->addWidget(m_saveLog);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(header);
    layout->addWidget(m_view, 1);
    m_console = new ConsoleLine(this);
    layout->addWidget(m_console);

    m_view->installEventFilter(this);

    m_batch.setSingleShot(true);
    m_batch.setInterval(kBatchMs);
    connect(&m_batch, &QTimer::timeout, this, &TrafficPanel::DrainNow);
    connect(m_pause, &QPushButton::toggled, this, &TrafficPanel::SetPaused);
    connect(m_clear, &QPushButton::clicked, this, &TrafficPanel::ClearLines);
    connect(m_saveLog, &QPushButton::clicked, this, &TrafficPanel::SaveLog);
    UpdateStatus();
}

// Enter in the lines does nothing; left to the dialog, it would close the dialog.
bool TrafficPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Posted by name, carrying nothing: the lines themselves cross under the recorder's lock, where
// the thread checkers can see the hand-over.
void TrafficPanel::LinesWaiting() { QMetaObject::invokeMethod(this, "ScheduleDrain", Qt::QueuedConnection); }

// A running timer is left alone, since restarting it would push the drain back. While paused the
// wake-up is simply dropped; the lines stay in the recorder.
void TrafficPanel::ScheduleDrain() {
    if (!m_batch.isActive() && !m_paused) m_batch.start();
}

void TrafficPanel::DrainNow() {
    // Pausing doesn't stop a timer that is already running, so its timeout can still arrive here.
    if (m_paused) return;
    TrafficRecorder::Batch batch = m_recorder.Take();
    m_dropped += batch.dropped;
    if (!batch.lines.empty()) {
        const QScrollBar* bar = m_view->verticalScrollBar();
        // Read before the append, which can raise the maximum. The view follows new lines only if
        // it was already at the bottom, so a user who has scrolled up to read is not pulled away;
        // a list too short to scroll counts as at the bottom.
        const bool following = bar->value() >= bar->maximum();
        m_model.Append(std::move(batch.lines));
        if (following) m_view->scrollToBottom();
    }
    UpdateStatus();
}

void TrafficPanel::SetPaused(bool paused) {
    m_paused = paused;
    // Brings the button into step when the call came from code. setChecked emits toggled, which
    // enters this method once more; by then the states agree, so it goes no deeper.
    if (m_pause->isChecked() != paused) m_pause->setChecked(paused);
    m_pause->setText(QString::fromUtf8(paused ? "Resume(继续)" : "Pause(暂停)"));
    m_pause->setAccessibleName(QString::fromUtf8(paused ? "Resume traffic (继续)" : "Pause traffic (暂停)"));
    // Needed to get going again: the recorder asks for no second wake-up until Take is called, and
    // the one that came during the pause may have been dropped by ScheduleDrain.
    if (!paused) DrainNow();
    UpdateStatus();
}

void TrafficPanel::ClearLines() {
    // The recorder is emptied too, or lines still waiting from before the clear would appear at
    // the next drain.
    m_recorder.Clear();
    m_model.Clear();
    m_dropped = 0;
    UpdateStatus();
}

void TrafficPanel::UpdateStatus() {
    QString text = QStringLiteral("%1 lines (行)").arg(m_model.rowCount());
    if (m_paused) {
        text += QStringLiteral(" — paused (已暂停), %1 waiting").arg(m_recorder.Waiting());
    }
    m_status->setText(text);
}

// Falls back to nine zeros, the length of an MMSI, when there is no callback or it returns
// nothing, so the name keeps its shape.
QString TrafficPanel::DefaultLogName() const {
    QString mmsi = m_mmsi ? m_mmsi() : QString();
    if (mmsi.isEmpty()) mmsi = QStringLiteral("000000000");
    return QStringLiteral("Log_%1_%2.txt").arg(mmsi, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString TrafficPanel::LogText() const {
    QString text;
    auto add = [&text](const TrafficLine& line) {
        text += TrafficLineText(line);
        text += u'\n';
    };
    // The panel's lines and those still waiting, as one log of at most the capacity.
    const std::vector<TrafficLine> waiting = m_recorder.Peek();
    const size_t total = m_model.Lines().size() + waiting.size();
    // Skips the oldest lines across both lists. With 10,000 in the model and 300 waiting, skip is
    // 300: the first 300 model lines are left out and every waiting one is written. Were skip
    // larger than the model's list, the rest would come off the front of the waiting lines.
    size_t skip = total > TrafficModel::kCapacity ? total - TrafficModel::kCapacity : 0;
    for (const TrafficLine& line : m_model.Lines()) {
        if (skip > 0) {
            --skip;
            continue;
        }
        add(line);
    }
    for (const TrafficLine& line : waiting) {
        if (skip > 0) {
            --skip;
            continue;
        }
        add(line);
    }
    return text;
}

bool TrafficPanel::SaveLog() {
    const QString path = AskFileName(window(), {true, QString::fromUtf8("Save log (保存日志)"),
                                                QDir::home().filePath(DefaultLogName()),
                                                QString::fromUtf8("Text files (*.txt);;All files (*)")});
    if (path.isEmpty()) return false;
    // Written beside the target and renamed over it, so a crash never leaves half a log.
    QSaveFile file(path);
    // Built after the prompt returns, so lines recorded while it was open are included.
    const QByteArray bytes = LogText().toUtf8();
    // The steps run in order and stop at the first failure. Without a successful commit, an
    // existing file at that path keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowMessageBox(window(), QString::fromUtf8("Cannot save the log (无法保存日志):\n") + path + u'\n' + file.errorString(),
                       MsgIcon::Exclamation);
        return false;
    }
    return true;
}
