#include "tools/survey_tool.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSaveFile>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include "form/file_prompt.h"
#include "form/message_box.h"
#include "report/survey_pdf.h"
#include "res/control_ids.h"
#include "tools/dialog_link.h"
#include "tools/status_feed.h"

namespace {

constexpr auto kRefresh = std::chrono::milliseconds(500);

QString U(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

SurveyTool::SurveyTool(DialogLink& dlg, StatusFeed& feed) : m_dlg(dlg), m_feed(feed) {
    // Another connection may be another unit: what the last one said on the air is not its evidence.
    m_dlg.WatchConnection([this](const ConnectionChange&) { StartListening(); });
}

SurveyTool::~SurveyTool() = default;

void SurveyTool::LineReceived(std::string_view line) {
    std::lock_guard lock(m_ownMutex);
    m_own.AddLine(line);
}

void SurveyTool::Open() {
    if (m_window == nullptr) MakeWindow();
    StartListening();
    m_window->show();
    m_window->raise();
    Refresh();
    m_timer->start();
    emit opened();
}

void SurveyTool::StartListening() {
    {
        std::lock_guard lock(m_ownMutex);
        m_own = SurveyOwnReports{};
    }
    m_opened = std::chrono::steady_clock::now();
    m_openedUnix =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void SurveyTool::MakeWindow() {
    m_window = new QDialog(&m_dlg.Window());
    m_window->setObjectName(QStringLiteral("SurveyWindow"));
    m_window->setWindowTitle(QString::fromUtf8("Survey (检验)"));
    m_window->setAccessibleName(QString::fromUtf8("Survey (检验)"));
    auto* layout = new QVBoxLayout(m_window);
    auto* form = new QFormLayout;
    m_maker = new QLineEdit(m_window);
    m_maker->setObjectName(QStringLiteral("SurveyMaker"));
    m_model = new QLineEdit(m_window);
    m_model->setObjectName(QStringLiteral("SurveyModel"));
    form->addRow(QString::fromUtf8("Maker (厂商):"), m_maker);
    form->addRow(QString::fromUtf8("Model (型号):"), m_model);
    layout->addLayout(form);
    m_state = new QLabel(m_window);
    m_state->setObjectName(QStringLiteral("SurveyState"));
    m_state->setWordWrap(true);
    layout->addWidget(m_state);
    m_items = new QTreeWidget(m_window);
    m_items->setObjectName(QStringLiteral("SurveyItems"));
    m_items->setAccessibleName(QString::fromUtf8("Survey items (检验项目)"));
    m_items->setRootIsDecorated(false);
    m_items->setHeaderLabels({QString::fromUtf8("No. (编号)"), QString::fromUtf8("Item (项目)"),
                              QString::fromUtf8("Status (结果)"), QString::fromUtf8("Configured (配置)"),
                              QString::fromUtf8("On air (发射)"), QString::fromUtf8("Note (说明)")});
    m_items->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The form's long item names would push the values off the window: the name column has a
    // width of its own (the user may drag it), elides, and shows the whole name as a tooltip.
    m_items->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    m_items->setColumnWidth(1, m_items->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 44);
    m_items->setMinimumSize(560, 300);
    layout->addWidget(m_items, 1);
    auto* buttons = new QHBoxLayout;
    m_read = new QPushButton(QString::fromUtf8("Read (读取)"), m_window);
    m_read->setObjectName(QStringLiteral("SurveyRead"));
    m_save = new QPushButton(QString::fromUtf8("Save report...(保存报告)"), m_window);
    m_save->setObjectName(QStringLiteral("SurveySave"));
    auto* close = new QPushButton(QString::fromUtf8("Close (关闭)"), m_window);
    buttons->addWidget(m_read);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The dialog's own Read: the tool sends nothing of its own.
    connect(m_read, &QPushButton::clicked, this, [this] {
        if (auto* read = qobject_cast<QAbstractButton*>(m_dlg.Control(IDC_READ))) read->click();
    });
    connect(m_save, &QPushButton::clicked, this, &SurveyTool::AskAndSave);
    connect(close, &QPushButton::clicked, m_window, &QDialog::close);
    // As wide as the values need, within the screen the dialog is on.
    const QRect screen = m_dlg.Window().screen()->availableGeometry();
    m_window->resize(std::min(screen.width() - 48, 1120), std::min(screen.height() - 64, 640));
    m_timer = new QTimer(m_window);
    m_timer->setInterval(kRefresh);
    connect(m_timer, &QTimer::timeout, this, &SurveyTool::Refresh);
    connect(m_window, &QDialog::finished, m_timer, &QTimer::stop);
}

SurveyRun SurveyTool::Current() const {
    SurveyEvidence e;
    if (const std::optional<ReadProof> proof = m_dlg.LastRead()) {
        e.read = proof->record;
        e.readWhole = SurveyReadWhole(proof->receipt);
        e.writeConfirmed = proof->writeConfirmed;
    }
    if (m_maker != nullptr) e.maker = m_maker->text().toStdString();
    if (m_model != nullptr) e.model = m_model->text().toStdString();
    {
        std::lock_guard lock(m_ownMutex);
        e.own = m_own;
    }
    e.air = m_feed.Snapshot();
    e.listenedSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_opened).count();
    const std::optional<ConnectedPort> port = m_dlg.Connection();
    return MakeSurveyRun(std::move(e), port ? port->name : std::string(), m_openedUnix);
}

void SurveyTool::Refresh() {
    // As the Status panel does: a quiet unit must not stop what is heard.
    m_dlg.KeepReceiving();
    const SurveyRun run = Current();
    QString state;
    if (!m_dlg.Connection()) {
        state = QString::fromUtf8("Not connected: connect, then Read (未连接)");
    } else if (!run.evidence.read) {
        state = QString::fromUtf8("No Read of this connection yet: press Read (本次连接尚未读取)");
    } else {
        std::string waiting;
        for (const std::string& w : SurveyWaitingFor(run.evidence.own, run.evidence.air.reception)) waiting += (waiting.empty() ? "" : ", ") + w;
        state = QStringLiteral("Listened %1 s; ").arg(static_cast<int>(run.evidence.listenedSeconds)) +
                (waiting.empty() ? QString::fromUtf8("every on-air item heard (空中项目均已收到)")
                                 : QString::fromUtf8("waiting for (等待): ") + U(waiting));
    }
    m_state->setText(state);
    m_read->setEnabled(m_dlg.Connection().has_value());
    // A report of a unit never read would judge nothing but "not read".
    m_save->setEnabled(run.evidence.read.has_value());
    if (m_items->topLevelItemCount() != static_cast<int>(run.items.size())) {
        m_items->clear();
        for (size_t i = 0; i < run.items.size(); ++i) new QTreeWidgetItem(m_items);
    }
    for (size_t i = 0; i < run.items.size(); ++i) {
        const SurveyItemResult& r = run.items[i];
        QTreeWidgetItem* item = m_items->topLevelItem(static_cast<int>(i));
        item->setText(0, U(r.row->id));
        item->setText(1, U(r.row->name) + QStringLiteral(" (") + U(r.row->nameZh) + QStringLiteral(")"));
        item->setToolTip(1, item->text(1));
        item->setText(2, U(SurveyStatusName(r.verdict.status)) + QStringLiteral(" (") +
                             U(SurveyStatusNameZh(r.verdict.status)) + QStringLiteral(")"));
        item->setText(3, U(SurveyValueText(r.verdict.configured)));
        item->setText(4, U(SurveyValueText(r.verdict.onAir)));
        item->setText(5, U(r.verdict.note));
        item->setToolTip(5, item->text(5));
    }
}

QString SurveyTool::SaveReport(const QString& path) const {
    // Never over a link, a device or a FIFO: only a regular file is replaced.
    struct stat st {};
    const QByteArray local = QFile::encodeName(path);
    if (::lstat(local.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return QString::fromUtf8("it is not a regular file: the report replaces only a regular file");
    }
    std::string pdf, error;
    if (!SurveyReportPdf(Current(), pdf, error)) return QString::fromStdString(error);
    // Written beside the target, flushed and renamed over it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(pdf.data(), static_cast<qint64>(pdf.size())) != static_cast<qint64>(pdf.size()) || !file.flush() ||
        ::fsync(file.handle()) != 0 || !file.commit()) {
        return file.errorString().isEmpty() ? QString::fromUtf8("cannot write the file") : file.errorString();
    }
    return {};
}

void SurveyTool::AskAndSave() {
    const QString path =
        AskFileName(m_window, {true, QString::fromUtf8("Save survey report (保存检验报告)"),
                               QDir::home().filePath(QStringLiteral("survey.pdf")), QStringLiteral("PDF (*.pdf)")});
    if (path.isEmpty()) return;
    const QString error = SaveReport(path);
    if (error.isEmpty()) return;
    ShowMessageBox(m_window, QString::fromUtf8("Cannot save the report (无法保存报告):\n") + path + u'\n' + error,
                   MsgIcon::Exclamation);
}
