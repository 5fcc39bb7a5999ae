// The Traffic panel: every line sent and received since Connect, newest at the bottom, with Pause,
// Clear and Save log, and under them a line to type a sentence into. It takes the recorder's lines in batches at most ten times a second, so a
// chatty unit costs the dialog a few repaints a second however fast it talks.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

#include "tools/traffic_model.h"
#include "tools/traffic_recorder.h"

class ConsoleLine;
class QLabel;
class QListView;
class QPushButton;

class TrafficPanel : public QWidget {
    Q_OBJECT
public:
    // `mmsi` gives the MMSI for the log's default file name.
    TrafficPanel(TrafficRecorder& recorder, std::function<QString()> mmsi, QWidget* parent);

    // From any thread (the recorder's wake-up): lines are waiting.
    void LinesWaiting();

    void SetPaused(bool paused);
    bool Paused() const { return m_paused; }
    void ClearLines();
    // Asks where and writes the log; false when cancelled or the file could not be written
    // (then a box says why).
    bool SaveLog();
    // The log's text: one line per traffic line, oldest first, those still waiting included.
    QString LogText() const;
    // "Log_<MMSI>_<yyyyMMdd>_<HHmmss>.txt"
    QString DefaultLogName() const;

    const TrafficModel& Model() const { return m_model; }
    QListView* View() const { return m_view; }
    // The line under the traffic lines to type a sentence into (tools/sentence_console.h).
    ConsoleLine* Console() const { return m_console; }

    // Takes what waits now (the batching timer does it otherwise).
    void DrainNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Q_INVOKABLE void ScheduleDrain();
    void UpdateStatus();

    TrafficRecorder& m_recorder;
    std::function<QString()> m_mmsi;
    TrafficModel m_model;
    QListView* m_view = nullptr;
    ConsoleLine* m_console = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_saveLog = nullptr;
    QTimer m_batch;
    bool m_paused = false;
    size_t m_dropped = 0;
};
