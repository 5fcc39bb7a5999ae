// Record session: on asks for a file and records every line of traffic to it (with the dialog's
// notes) until off, while the window shows that it records; off says how many lines were written,
// and in a box when some were lost or a write failed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tools/recording_mark.h"
#include "tools/session_recording.h"

class QWidget;

class RecordSessionTool {
public:
    // `session` takes every line of traffic (and keeps nothing while not recording); `shown` shows
    // the tool on or off (its menu item); `note` goes to the traffic and the recording.
    RecordSessionTool(QWidget& window, SessionRecording& session, std::function<void(bool)> shown,
                      std::function<void(const std::string&)> note);

    void Set(bool on);

private:
    QWidget& m_window;
    SessionRecording& m_session;
    std::function<void(bool)> m_shown;
    std::function<void(const std::string&)> m_note;
    RecordingMark m_mark;
};
