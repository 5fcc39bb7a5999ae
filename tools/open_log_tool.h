// Open log: asks for a file (a recorded session, a saved traffic log or an NMEA file) and plays it
// into the Status panel, only while not connected; the end of it is said in the traffic, and in a
// box when a read failed.
#pragma once

#include <QObject>

#include <functional>
#include <string>

class DialogLink;
class LogReplay;
class StatusFeed;
class TrafficRecorder;

class OpenLogTool {
public:
    // `recorder` shows in the Traffic panel that a log plays; `note` (the traffic and the recording)
    // that it has been played; `showStatus` opens the panel it plays into.
    OpenLogTool(DialogLink& dlg, StatusFeed& feed, TrafficRecorder& recorder,
                std::function<void(const std::string&)> note, std::function<void()> showStatus, QObject* parent);

    void Open();
    LogReplay* Replay() const { return m_replay; }

private:
    DialogLink& m_dlg;
    TrafficRecorder& m_recorder;
    std::function<void()> m_showStatus;
    LogReplay* m_replay;  // the parent's child
};
