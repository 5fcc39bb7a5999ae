#include "tools/share_tool.h"

#include <QWidget>

#include <cstdlib>
#include <optional>

#include "form/message_box.h"
#include "tools/dialog_link.h"

namespace {

constexpr int kKeepSharingMs = 500;

}  // namespace

ShareTool::ShareTool(DialogLink& dlg, std::function<void()> shownOff, std::function<void(const std::string&)> note)
    : m_dlg(dlg), m_shownOff(std::move(shownOff)), m_note(std::move(note)) {
    QObject::connect(&m_keepSharing, &QTimer::timeout, [this] { m_dlg.KeepReceiving(); });
}

void ShareTool::Set(bool on) {
    if (!on) {
        m_share.Stop();
        m_keepSharing.stop();
        m_shownOff();
        return;
    }
    if (!m_dlg.Connection()) {
        m_shownOff();
        return;
    }
    QWidget* window = &m_dlg.Window();
    const char* where = std::getenv("VELMOR_SHARE");
    const ShareTargetParse parsed = ParseShareTarget(where != nullptr ? where : "");
    if (!parsed.target) {
        m_shownOff();
        ShowMessageBox(window,
                       QString::fromUtf8("Share not started (未开始共享): VELMOR_SHARE: ") +
                           QString::fromStdString(parsed.problem),
                       MsgIcon::Exclamation);
        return;
    }
    if (const std::optional<std::string> problem = m_share.Start(*parsed.target)) {
        m_shownOff();
        ShowMessageBox(window, QString::fromUtf8("Share not started (未开始共享): ") + QString::fromStdString(*problem),
                       MsgIcon::Exclamation);
        return;
    }
    const std::string warning = ShareExposureWarning(*parsed.target);
    if (!warning.empty()) ShowMessageBox(window, QString::fromStdString(warning), MsgIcon::Exclamation);
    m_note("Sharing (共享) on " + ShareTargetText(*parsed.target));
    m_dlg.KeepReceiving();
    m_keepSharing.start(kKeepSharingMs);
}
