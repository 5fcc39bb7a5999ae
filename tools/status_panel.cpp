#include "tools/status_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "form/cp936_text.h"
#include "protocol/record_text.h"
#include "tools/dialog_link.h"
#include "tools/status_feed.h"
#include "tools/vessel_plot.h"
#include "tools/vessel_table_model.h"

namespace {

constexpr int kRefreshMs = 500;
// The plot's share of the panel's width, at most.
constexpr int kPlotShare = 38;
// Ships heard longer ago than this are left out: "in the last minutes".
constexpr int64_t kVesselShownMs = 10 * 60'000;
// The nearest this many are rows of the table; the count above it says how many more were heard.
constexpr size_t kMostShown = 1000;



// The sign becomes a letter: -33.5, 18.25 gives "33.50000 S 18.25000 E", and 0 counts as N or E.
QString Position(double lat, double lon) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(std::fabs(lat), 0, 'f', 5)
        .arg(lat < 0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::fabs(lon), 0, 'f', 5)
        .arg(lon < 0 ? QLatin1Char('W') : QLatin1Char('E'));
}

// A value label: selectable by keyboard, and announced as "field: value".
QLabel* ValueLabel(const char* objectName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Comes after the interaction flags, because setting those changes the focus policy too.
    label->setFocusPolicy(Qt::TabFocus);
    return label;
}

// Only a change is set: each one is an event for assistive technology.
void SetValue(QLabel* label, const QString& field, const QString& value) {
    // The name check lets the first call through even for an empty value; without it a label that
    // starts empty would have no accessible name.
    if (label->text() == value && !label->accessibleName().isEmpty()) return;
    label->setText(value);
    label->setAccessibleName(field + QStringLiteral(": ") + value);
}

QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromUtf8(text), parent); }


// What a text is, before it: an addressed safety text for this unit stands out.
QString TextKind(const OnAirText& t) {
    switch (t.messageType) {
        case 12: return t.toOwn ? QString::fromUtf8("SAFETY TEXT TO THIS UNIT (发给本机的安全信息)") : QString::fromUtf8("Safety text (安全信息)");
        case 22: return QString::fromUtf8("Channel management (信道管理)");
        default: return QString::fromUtf8("Text (信息)");
    }
}

}  // namespace

QString MmsiText(uint32_t mmsi) { return QStringLiteral("%1").arg(mmsi, 9, 10, QLatin1Char('0')); }

// Rounds down, and changes unit only at two of the larger one: 119,999 ms gives "119 s ago",
// 120,000 gives "2 min ago", 7,199,999 gives "119 min ago" and 7,200,000 gives "2 h ago". A time
// slightly in the future gives a negative age and reads "now".
QString AgeText(int64_t ms) {
    if (ms < 1000) return QString::fromUtf8("now");
    if (ms < 120'000) return QStringLiteral("%1 s ago").arg(ms / 1000);
    if (ms < 2 * 3'600'000) return QStringLiteral("%1 min ago").arg(ms / 60'000);
    return QStringLiteral("%1 h ago").arg(ms / 3'600'000);
}

int StatusPanel::VesselRows() const { return m_vesselModel->rowCount(); }

QString StatusPanel::VesselCell(int row, int column) const { return m_vesselModel->Cell(row, column); }

QString StationsShownText(const OnAirSnapshot& s, size_t shown) {
    if (!s.heardAtLeast && s.stationsHeard <= shown) return QString::fromUtf8("%1 heard（共收到 %1）").arg(shown);
    return QString::fromUtf8("%1 heard, %2 shown（共收到 %1，显示 %2）").arg(QString::fromStdString(s.StationsHeardText())).arg(shown);
}

// Only the record's side is adjusted: "Aurora " becomes "AURORA" and matches a sent "AURORA". The
// sent name is compared as it stands, so it must come without trailing padding.
bool SameOnAirName(const QString& recordName, const std::string& sentName) {
    QString expected = recordName.toUpper();
    while (expected.endsWith(QLatin1Char(' '))) expected.chop(1);
    return expected == QString::fromLatin1(sentName.data(), static_cast<qsizetype>(sentName.size()));
}

StatusPanel::StatusPanel(DialogLink& dlg, StatusFeed& feed, QWidget* parent) : QWidget(parent), m_dlg(dlg), m_feed(feed) {
    setObjectName(QStringLiteral("StatusPanel"));
    setAccessibleName(QString::fromUtf8("Status (状态)"));

    auto* title = new QLabel(QString::fromUtf8("Status on the air (发射状态)"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);

    m_gps = ValueLabel("StatusGps", this);
    m_position = ValueLabel("StatusPosition", this);
    m_sentMmsi = ValueLabel("StatusSentMmsi", this);
    m_recordMmsi = ValueLabel("StatusRecordMmsi", this);
    m_mmsiMark = ValueLabel("StatusMmsiMark", this);
    m_sentName = ValueLabel("StatusSentName", this);
    m_recordName = ValueLabel("StatusRecordName", this);
    m_nameMark = ValueLabel("StatusNameMark", this);
    m_rate = ValueLabel("StatusRate", this);
    m_stations = ValueLabel("StatusStations", this);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    grid->addWidget(Caption("GPS(定位):", this), 0, 0);
    grid->addWidget(m_gps, 0, 1);
    grid->addWidget(m_position, 0, 2, 1, 3);
    grid->addWidget(Caption("MMSI on air(发射):", this), 1, 0);
    grid->addWidget(m_sentMmsi, 1, 1);
    grid->addWidget(Caption("record(记录):", this), 1, 2);
    grid->addWidget(m_recordMmsi, 1, 3);
    grid->addWidget(m_mmsiMark, 1, 4);
    grid->addWidget(Caption("Name on air(发射):", this), 2, 0);
    grid->addWidget(m_sentName, 2, 1);
    grid->addWidget(Caption("record(记录):", this), 2, 2);
    grid->addWidget(m_recordName, 2, 3);
    grid->addWidget(m_nameMark, 2, 4);
    grid->addWidget(Caption("Messages(消息):", this), 3, 0);
    grid->addWidget(m_rate, 3, 1, 1, 4);
    grid->setColumnStretch(4, 1);

    m_vesselModel = new VesselTableModel(this);
    m_vessels = new QTableView(this);
    m_vessels->setModel(m_vesselModel);
    m_vessels->setObjectName(QStringLiteral("StatusVessels"));
    m_vessels->setAccessibleName(QString::fromUtf8("Ships heard (附近船舶)"));
    m_vessels->verticalHeader()->hide();
    m_vessels->verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    m_vessels->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    m_vessels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_vessels->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_vessels->setTabKeyNavigation(false);
    // Widths from the widest value each column can hold, set once: measuring every row whenever
    // a cell changes costs seconds with hundreds of ships coming and going.
    QHeaderView* header = m_vessels->horizontalHeader();
    const QString widest[5] = {QStringLiteral("000000000"), QString(), QStringLiteral("000.00"), QStringLiteral("000°"),
                               QStringLiteral("59 min ago")};
    for (int column = 0; column < 5; ++column) {
        if (column == 1) continue;
        const QString title = m_vesselModel->headerData(column, Qt::Horizontal).toString();
        const int width = std::max(fontMetrics().horizontalAdvance(widest[column]), header->fontMetrics().horizontalAdvance(title));
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, width + fontMetrics().averageCharWidth());
    }
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    m_vessels->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_alerts = new QListWidget(this);
    m_alerts->setObjectName(QStringLiteral("StatusAlerts"));
    m_alerts->setAccessibleName(QString::fromUtf8("Alarms and texts (报警与信息)"));
    m_alerts->setWordWrap(true);
    m_alerts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_plot = new VesselPlot(this);
    m_reception = ValueLabel("StatusReception", this);
    m_reception->setWordWrap(true);

    // The plot on the left, as tall as the room allows; the table and the alarms beside it.
    auto* lists = new QVBoxLayout;
    lists->setContentsMargins(0, 0, 0, 0);
    lists->addWidget(m_stations);
    lists->addWidget(m_vessels, 3);
    lists->addWidget(m_alerts, 1);
    auto* lower = new QHBoxLayout;
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(m_plot);
    lower->addLayout(lists, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addWidget(m_reception);
    layout->addLayout(lower, 1);

    m_timer.setInterval(kRefreshMs);
    connect(&m_timer, &QTimer::timeout, this, &StatusPanel::Tick);
    Refresh();
}

// With a panel 1000 wide, the plot may take 380: a plot 500 tall gets 380, one 300 tall gets 300.
// The plot's minimum width wins over both limits.
void StatusPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The plot is round: no wider than it is tall, and the table keeps room for its names.
    m_plot->setFixedWidth(std::max(std::min(m_plot->height(), width() * kPlotShare / 100), m_plot->minimumSizeHint().width()));
}

void StatusPanel::SetOpen(bool open) {
    // The running timer is itself the open state, so a repeated call changes nothing and doesn't
    // restart the interval.
    if (open == m_timer.isActive()) return;
    if (!open) {
        m_timer.stop();
        return;
    }
    // Runs once at once, so the panel doesn't show old values for the first half second.
    Tick();
    m_timer.start();
}

void StatusPanel::Tick() {
    // Asked again on every tick, so the requests end by themselves when the timer stops.
    m_dlg.KeepReceiving();
    Refresh();
}

void StatusPanel::Refresh() {
    const OnAirSnapshot s = m_feed.Snapshot();
    ShowOwn(s);
    // The plot draws the table's stations, in its order.
    const std::vector<const OnAirVessel*> shown = ShowVessels(s);
    ShowAlerts(s);
    m_plot->Show(s, shown);
    SetValue(m_reception, QString::fromUtf8("Reception"),
             QString::fromUtf8("Reception(接收): ") + QString::fromStdString(ReceptionSummary(s.reception)));
}

void StatusPanel::ShowOwn(const OnAirSnapshot& s) {
    const std::optional<OnAirOwn>& own = s.own;
    const bool reported = own && own->reports > 0;
    switch (s.gps) {
        case GpsState::kFix: SetValue(m_gps, QString::fromUtf8("GPS"), QString::fromUtf8("Fix (已定位)")); break;
        case GpsState::kNoFix: SetValue(m_gps, QString::fromUtf8("GPS"), QString::fromUtf8("No fix (未定位)")); break;
        case GpsState::kUnknown:
            SetValue(m_gps, QString::fromUtf8("GPS"), reported ? QString::fromUtf8("Unknown: no own report lately (未知)") : QString::fromUtf8("Unknown (未知)"));
            break;
    }
    if (reported && own->hasFix) {
        SetValue(m_position, QString::fromUtf8("Own position"),
                 Position(own->fixLat, own->fixLon) + QStringLiteral(", ") + AgeText(s.nowMs - own->fixMs));
    } else {
        SetValue(m_position, QString::fromUtf8("Own position"), reported ? QString::fromUtf8("not available (无位置)") : QString::fromUtf8("no own report heard"));
    }

    const DeviceConfig record = m_dlg.Record();
    const bool recordKnown = record.mmsi != 0 || !RecordText(record.name).empty();
    const QString recordName = FromCp936(RecordText(record.name));
    SetValue(m_recordMmsi, QString::fromUtf8("Record MMSI"), recordKnown ? MmsiText(record.mmsi) : QString::fromUtf8("not read"));
    SetValue(m_recordName, QString::fromUtf8("Record name"), recordKnown ? recordName : QString::fromUtf8("not read"));

    if (reported) {
        SetValue(m_sentMmsi, QString::fromUtf8("MMSI on air"), MmsiText(own->mmsi) + QStringLiteral(", ") + AgeText(s.nowMs - own->lastReportMs));
    } else {
        SetValue(m_sentMmsi, QString::fromUtf8("MMSI on air"), QString::fromUtf8("not heard"));
    }
    if (reported && recordKnown) {
        const bool same = own->mmsi == record.mmsi;
        SetValue(m_mmsiMark, QString::fromUtf8("MMSI"), same ? QString::fromUtf8("✔ same (一致)") : QString::fromUtf8("✘ DIFFERS (不一致)"));
        m_mmsiMark->setStyleSheet(same ? QString() : QStringLiteral("color: #b00000; font-weight: bold"));
    } else {
        SetValue(m_mmsiMark, QString::fromUtf8("MMSI"), QString());
        m_mmsiMark->setStyleSheet(QString());
    }

    // The name belongs to the MMSI its static report carried; a new MMSI has none until its own.
    const bool nameForCurrent = own && own->hasStatic && (!reported || own->staticMmsi == own->mmsi);
    if (nameForCurrent) {
        SetValue(m_sentName, QString::fromUtf8("Name on air"),
                 QString::fromLatin1(own->name.data(), static_cast<qsizetype>(own->name.size())) + QStringLiteral(", ") +
                     AgeText(s.nowMs - own->staticMs));
    } else if (own && own->hasStatic) {
        SetValue(m_sentName, QString::fromUtf8("Name on air"), QString::fromUtf8("not yet heard for this MMSI"));
    } else {
        SetValue(m_sentName, QString::fromUtf8("Name on air"), QString::fromUtf8("not heard"));
    }
    if (nameForCurrent && recordKnown) {
        const bool same = SameOnAirName(recordName, own->name);
        SetValue(m_nameMark, QString::fromUtf8("Name"), same ? QString::fromUtf8("✔ same (一致)") : QString::fromUtf8("✘ DIFFERS (不一致)"));
        m_nameMark->setStyleSheet(same ? QString() : QStringLiteral("color: #b00000; font-weight: bold"));
    } else {
        SetValue(m_nameMark, QString::fromUtf8("Name"), QString());
        m_nameMark->setStyleSheet(QString());
    }

    SetValue(m_rate, QString::fromUtf8("Messages"),
             QStringLiteral("%1 a minute (%2 heard from ships); %3 lines, %4 bad checksum")
                 .arg(s.messagesPerMinute)
                 .arg(s.heardPerMinute)
                 .arg(s.counts.lines)
                 .arg(s.counts.badChecksum));
}

std::vector<const OnAirVessel*> StatusPanel::ShowVessels(const OnAirSnapshot& s) {
    std::vector<const OnAirVessel*> shown;
    for (const OnAirVessel& v : s.vessels) {
        if (s.nowMs - v.lastMs <= kVesselShownMs) shown.push_back(&v);
    }
    // Nearest first; those without a distance after them; the same distance by MMSI. Only the
    // nearest kMostShown are put in order: the rest are not shown.
    const auto nearer = [](const OnAirVessel* a, const OnAirVessel* b) {
        if (a->fromOwn.has_value() != b->fromOwn.has_value()) return a->fromOwn.has_value();
        if (a->fromOwn && a->fromOwn->distanceNm != b->fromOwn->distanceNm) return a->fromOwn->distanceNm < b->fromOwn->distanceNm;
        return a->mmsi < b->mmsi;
    };
    const size_t kept = std::min(shown.size(), kMostShown);
    std::partial_sort(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(kept), shown.end(), nearer);
    shown.resize(kept);
    SetValue(m_stations, QString::fromUtf8("Stations"), StationsShownText(s, shown.size()));
    m_vesselModel->Show(shown, s.nowMs);
    return shown;
}

void StatusPanel::ShowAlerts(const OnAirSnapshot& s) {
    QStringList lines;
    for (const OnAirAlarm& a : s.alarms) {
        if (!a.active) continue;
        lines << QStringLiteral("Alarm %1 ACTIVE (报警): %2, %3")
                     .arg(QString::fromLatin1(a.id.data(), static_cast<qsizetype>(a.id.size())),
                          QString::fromLatin1(a.text.data(), static_cast<qsizetype>(a.text.size())), AgeText(s.nowMs - a.lastMs));
    }
    if (lines.isEmpty()) lines << QString::fromUtf8("No active alarm (无报警)");
    // Newest text first.
    for (auto t = s.texts.rbegin(); t != s.texts.rend(); ++t) {
        lines << QStringLiteral("%1: %2, %3")
                     .arg(TextKind(*t), QString::fromLatin1(t->text.data(), static_cast<qsizetype>(t->text.size())),
                          AgeText(s.nowMs - t->lastMs));
    }
    if (m_alerts->count() != lines.size()) {
        m_alerts->clear();
        m_alerts->addItems(lines);
        return;
    }
    for (int i = 0; i < lines.size(); ++i) {
        if (m_alerts->item(i)->text() != lines[i]) m_alerts->item(i)->setText(lines[i]);
    }
}
