// velmor_long_run: the real dialog, Traffic and Status open, connected to a simulated unit that
// streams its traffic as fast as asked (answering at once, keeping no log, so that its own memory
// stays flat), with ever new vessels. The traffic starts once the dialog listens and stops before
// the count, so every line the unit sent is one the dialog should count. Every ten seconds one
// row: resident memory, the lines the dialog counted, and how late a 50 ms timer on the
// user-interface thread was at worst.
//
//   velmor_long_run [SECONDS [RATE [FRESH_EVERY [SHIPS]]]]   (600 s, 2000 lines a second, 11, the usual few)
//
// Exit 0 only when memory grew by at most 2 MiB once the first minute had passed and the stations
// heard had stopped growing (the tracker's tables full, or no new station in ten seconds: until
// then the tracker rightly takes room for each new one, up to its bound), the timer was never more
// than 100 ms late, and every line the unit sent was counted.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dialog/cvelmor_dlg.h"
#include "form/message_box.h"
#include "res/resource.h"
#include "sim/sim_unit.h"
#include "tools/dialog_tools.h"
#include "tools/status_panel.h"

namespace {

long RssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// The lines the Status panel says it has read: "... 123 lines, 0 bad checksum".
long long CountedLines(const StatusPanel& panel) {
    static const QRegularExpression lines(QStringLiteral("(\\d+) lines"));
    const QRegularExpressionMatch m = lines.match(panel.RateLabel()->text());
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// The stations the Status panel says were heard: "2153 heard, 1000 shown（...）", or "30000+ heard"
// once the count is a lower bound (settled too: the tracker's tables are full).
long long StationsHeard(const StatusPanel& panel) {
    static const QRegularExpression heard(QStringLiteral("(\\d+)\\+? heard"));
    const QRegularExpressionMatch m = heard.match(panel.StationsLabel()->text());
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

long Arg(int argc, char** argv, int i, long fallback) { return argc > i ? std::strtol(argv[i], nullptr, 10) : fallback; }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long seconds = Arg(argc, argv, 1, 600);
    const long rate = Arg(argc, argv, 2, 2000);
    const long freshEvery = Arg(argc, argv, 3, 11);
    const long ships = Arg(argc, argv, 4, 0);
    SetMessageBoxHook([](QWidget*, const MessageBoxCall& call) {
        std::printf("box: %s\n", call.text.toUtf8().constData());
        return IDOK;
    });

    SimUnit unit({.instant = true,
                  .keepLog = false,
                  .trafficRate = static_cast<int>(rate),
                  .freshMmsiEvery = static_cast<uint32_t>(freshEvery),
                  .trafficShips = static_cast<size_t>(std::max(ships, 0L)),
                  .ownReportPeriod = std::chrono::milliseconds(1000)});
    if (!unit.Start()) {
        std::fprintf(stderr, "velmor_long_run: %s\n", unit.LastError().c_str());
        return 1;
    }
    qputenv("VELMOR_COM1", QByteArray::fromStdString(unit.TerminalPath()));

    CvelmorDlg dlg;
    dlg.show();
    if (!QTest::qWaitForWindowExposed(&dlg)) return 1;
    // Which panels are open: both unless VELMOR_LONG_RUN_PANELS says "traffic" or "status".
    const QByteArray panels = qgetenv("VELMOR_LONG_RUN_PANELS");
    dlg.Tools()->ShowTraffic(panels.isEmpty() || panels == "traffic");
    dlg.Tools()->ShowStatus(panels.isEmpty() || panels == "status");
    StatusPanel* panel = dlg.Tools()->Status();
    qobject_cast<QAbstractButton*>(dlg.GetDlgItem(IDC_CONNECT))->click();
    QTest::qWait(1000);  // the port open and the receive loop running
    unit.SetFault(SimFault::kBusy);

    // The user-interface thread's pulse: a 50 ms timer and how late each of its ticks comes.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = clock.elapsed();
    qint64 worstInRow = 0, worst = 0;
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    pulse.setInterval(50);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 late = std::max<qint64>(now - lastTick - 50, 0);
        lastTick = now;
        worstInRow = std::max(worstInRow, late);
        if (now > 5'000) worst = std::max(worst, late);  // the start (fonts, first paints) aside
    });
    pulse.start();

    std::printf("%8s %10s %12s %12s %14s\n", "time s", "RSS KiB", "lines", "lines/s", "timer late ms");
    long rssAtMinute = 0, rssMax = 0, warmAt = 0;
    long long lastLines = 0, lastHeard = -1;
    for (long t = 10; t <= seconds; t += 10) {
        QTest::qWait(static_cast<int>(t * 1000 - clock.elapsed()));
        const long rss = RssKb();
        const long long lines = CountedLines(*panel);
        const long long heard = StationsHeard(*panel);
        const bool settled = heard == lastHeard;
        lastHeard = heard;
        const bool warm = warmAt != 0 || (t >= std::min<long>(60, seconds) && settled);
        if (warm && rssAtMinute == 0) {
            rssAtMinute = rss;
            warmAt = t;
        }
        if (warm) rssMax = std::max(rssMax, rss);
        std::printf("%8ld %10ld %12lld %12lld %14lld\n", t, rss, lines, (lines - lastLines) / 10, worstInRow);
        std::fflush(stdout);
        lastLines = lines;
        worstInRow = 0;
    }

    // The unit stops its traffic; the dialog reads what is still on its way.
    unit.SetFault(SimFault::kBusy, false);
    long long counted = CountedLines(*panel);
    for (int stable = 0; stable < 4;) {
        QTest::qWait(500);
        panel->Refresh();
        const long long now = CountedLines(*panel);
        stable = now == counted ? stable + 1 : 0;
        counted = now;
    }
    pulse.stop();
    const long long sentLines = static_cast<long long>(unit.TrafficLinesSent());
    const long growth = rssMax - rssAtMinute;
    std::printf("\nlines sent by the unit %lld (dropped, nobody reading: %llu), counted by the dialog %lld\n", sentLines,
                static_cast<unsigned long long>(unit.TrafficLinesDropped()), counted);
    if (warmAt == 0) {
        std::printf("the stations heard grew until the end: memory not judged (run longer)\n");
    } else {
        std::printf("resident memory at %ld s (the first minute past, the stations heard settled) %ld KiB, highest "
                    "after it %ld KiB: grew %ld KiB\n",
                    warmAt, rssAtMinute, rssMax, growth);
    }
    std::printf("the 50 ms timer was at worst %lld ms late\n", worst);
    const bool ok = sentLines == counted && warmAt != 0 && growth <= 2048 && worst <= 100;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
