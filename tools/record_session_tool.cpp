#include "tools/record_session_tool.h"

#include <QWidget>

#include <optional>

#include "form/file_prompt.h"
#include "form/message_box.h"

RecordSessionTool::RecordSessionTool(QWidget& window, SessionRecording& session, std::function<void(bool)> shown,
                                     std::function<void(const std::string&)> note)
    : m_window(window), m_session(session), m_shown(std::move(shown)), m_note(std::move(note)), m_mark(window) {}

void RecordSessionTool::Set(bool on) {
    if (!on) {
        if (!m_session.Recording()) return;
        const SessionRecording::Summary summary = m_session.Stop();
        m_mark.Hide();
        std::string said = "Recording stopped (记录已停止): " + std::to_string(summary.lines) + " lines written";
        if (summary.lost > 0) said += ", " + std::to_string(summary.lost) + " lost (the disk did not keep up)";
        if (!summary.problem.empty()) said += "; " + summary.problem;
        m_note(said);  // in the traffic alone: the recording has ended
        if (summary.lost > 0 || !summary.problem.empty())
            ShowMessageBox(&m_window, QString::fromStdString(said), MsgIcon::Exclamation);
        return;
    }
    const QString path =
        AskFileName(&m_window, {.save = true,
                                .caption = QString::fromUtf8("Record session (记录会话)"),
                                .suggestion = QStringLiteral("session.txt"),
                                .filter = QStringLiteral("Recorded sessions (*.txt *.log);;All files (*)")});
    if (path.isEmpty()) {
        m_shown(false);
        return;
    }
    if (const std::optional<std::string> problem = m_session.Start(path.toStdString())) {
        m_shown(false);
        ShowMessageBox(
            &m_window,
            QString::fromUtf8("Recording not started (未开始记录): ") + path + ": " + QString::fromStdString(*problem),
            MsgIcon::Exclamation);
        return;
    }
    m_shown(true);
    m_mark.Show(path);
    m_note("Recording (记录) to " + path.toStdString());
}
