#include "tools/open_log_tool.h"

#include <QWidget>

#include <optional>

#include "form/file_prompt.h"
#include "form/message_box.h"
#include "tools/dialog_link.h"
#include "tools/log_replay.h"
#include "tools/traffic_recorder.h"

OpenLogTool::OpenLogTool(DialogLink& dlg, StatusFeed& feed, TrafficRecorder& recorder,
                         std::function<void(const std::string&)> note, std::function<void()> showStatus,
                         QObject* parent)
    : m_dlg(dlg), m_recorder(recorder), m_showStatus(std::move(showStatus)), m_replay(new LogReplay(feed, parent)) {
    QObject::connect(m_replay, &LogReplay::finished, parent,
                     [window = &dlg.Window(), note = std::move(note)](const QString& summary, bool failed) {
                         note("Log played (日志已读完): " + summary.toStdString());
                         if (failed)
                             ShowMessageBox(window, QString::fromUtf8("Open log (打开日志): ") + summary,
                                            MsgIcon::Exclamation);
                     });
}

void OpenLogTool::Open() {
    QWidget* window = &m_dlg.Window();
    if (m_dlg.Connection()) {
        ShowMessageBox(window,
                       QString::fromUtf8("Open log (打开日志): disconnect first; a log plays with no unit attached"),
                       MsgIcon::Exclamation);
        return;
    }
    const QString path =
        AskFileName(window, {.save = false,
                             .caption = QString::fromUtf8("Open log (打开日志)"),
                             .suggestion = QString(),
                             .filter = QStringLiteral("Traffic logs (*.txt *.log *.nmea);;All files (*)")});
    if (path.isEmpty()) return;
    if (const std::optional<std::string> problem = m_replay->Start(path.toStdString())) {
        ShowMessageBox(window,
                       QString::fromUtf8("Open log (打开日志): ") + path + ": " + QString::fromStdString(*problem),
                       MsgIcon::Exclamation);
        return;
    }
    m_recorder.Add(TrafficDirection::kNote, "Playing log (读取日志) " + path.toStdString());
    m_showStatus();
}
