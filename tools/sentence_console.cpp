#include "tools/sentence_console.h"

#include <QWidget>

#include <chrono>

#include "form/message_box.h"
#include "presentation/line_description.h"
#include "protocol/framing.h"
#include "res/resource.h"
#include "tools/console_line.h"
#include "tools/dialog_link.h"

namespace {

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr const char* kConfirmText =
    "This sentence may change the unit's configuration or make it transmit. It bypasses Write's checks and its "
    "read-back.\n（此语句可能更改设备的配置或使其发射，且绕过写入的检查和回读。）";

}  // namespace

SentenceConsole::SentenceConsole(DialogLink& dlg, ConsoleLine& line) : m_dlg(dlg), m_line(line) {
    m_line.setObjectName(QStringLiteral("TrafficConsole"));
    m_line.setAccessibleName(Text("Send a sentence (发送语句)"));
    m_line.setPlaceholderText(Text("Send a sentence, e.g. PAMC,Q,VER,0, (发送语句)"));
    m_line.setToolTip(
        Text("Enter sends the sentence; Up and Down recall earlier ones. \"$\" and the checksum are added.\n"
             "Replies change the form as any reply does: a MID reply replaces the MMSI and IMO boxes, edits not yet "
             "written included; a VSD reply ends a cycle and shows its box.\n"
             "（回车发送；上下键调出之前的语句。应答会像其他应答一样改变表单：MID 应答会替换 MMSI 和 IMO "
             "框，包括尚未写入的修改；VSD 应答会结束一个周期并显示其结果框。）"));
    connect(&m_line, &ConsoleLine::submitted, this, &SentenceConsole::Submit);
    m_dlg.WatchConnection([this](const ConnectionChange&) { UpdateState(); });
    m_dlg.WatchCycles([this](bool running) {
        if (running) m_answers.EndWindow();  // a Read or a Write: its replies are its own
        UpdateState();
    });
    UpdateState();
}

bool SentenceConsole::Answers(std::string_view received, std::chrono::steady_clock::time_point arrived) {
    return m_answers.Answer(received, arrived).has_value();
}

void SentenceConsole::UpdateState() {
    const bool connected = m_dlg.Connection().has_value();
    const bool cycle = m_dlg.CycleRunning();
    m_line.setEnabled(connected && !cycle);
    if (!connected) {
        m_line.setAccessibleDescription(Text("Unavailable until Connect: a sentence goes to the connected unit (连接后可用)"));
    } else if (cycle) {
        m_line.setAccessibleDescription(Text("Unavailable while a Read or Write runs (读取或写入进行中，暂不可用)"));
    } else {
        m_line.setAccessibleDescription(
            Text("Type a sentence and press Enter to send it; Up and Down recall earlier ones (输入语句后按回车发送)"));
    }
}

void SentenceConsole::Submit(const QString& typed) {
    if (!m_line.isEnabled()) return;
    const std::string utf8 = typed.toStdString();
    const ConsoleSentence s = CompleteSentence(utf8);
    QWidget* owner = &m_dlg.Window();
    if (!s.ok()) {
        ShowMessageBox(owner, Text("Not sent (未发送): ") + QString::fromStdString(s.refusal), MsgIcon::Exclamation);
        return;
    }
    const bool ask = s.risk == ConsoleRisk::kConfigures || (s.risk == ConsoleRisk::kProprietary && !m_confirmed.contains(s.line));
    if (ask) {
        const QString shown = QString::fromStdString(EscapeForDisplay(WithoutLineEnd(s.line)));
        if (AskYesNo(owner, Text(kConfirmText) + Text("\n\n") + shown + Text("\n\nSend it? (发送？)")) != IDYES) return;
        if (s.risk == ConsoleRisk::kProprietary) m_confirmed.insert(s.line);
    }
    m_line.Remember(typed);
    // Counted as sent before it goes: an answer may come before the send returns.
    const size_t sent = m_answers.Sent(s.line, std::chrono::steady_clock::now());
    if (!m_dlg.SendConsoleSentence(s.line)) {
        m_answers.NotSent(sent);
        ShowMessageBox(owner, Text("The sentence did not go out: the port took no output (语句未发出)"), MsgIcon::Exclamation);
        return;
    }
    m_line.clear();
}
