#include "tools/tool_table.h"

#include <algorithm>

#include "tools/dialog_tools.h"

// clang-format off
const std::array<ToolRow, kToolCount> kTools = {{
    {Tool::kFind, ToolKind::kCommand, [](DialogTools& tools, bool) { tools.Find(); }, false,
     "ToolFind", "Find(查找)", "Find unit(查找设备)", "Find unit (查找设备)",
     "Ask every serial device at once and select the port whose unit answers (Ctrl+F)", Qt::CTRL | Qt::Key_F},
    {Tool::kTraffic, ToolKind::kToggle, [](DialogTools& tools, bool on) { tools.ShowTraffic(on); }, false,
     "ToolTraffic", "Traffic(通信)", "Traffic(通信记录)", "Traffic (通信记录)",
     "Show or hide every line sent and received (Ctrl+T)", Qt::CTRL | Qt::Key_T},
    {Tool::kStatus, ToolKind::kToggle, [](DialogTools& tools, bool on) { tools.ShowStatus(on); }, false,
     "ToolStatus", "Status(状态)", "Status on the air(发射状态)", "Status on the air (发射状态)",
     "Show or hide what the unit transmits: GPS fix, its MMSI and name against the record, ships heard, alarms "
     "(Ctrl+I)",
     Qt::CTRL | Qt::Key_I},
    {Tool::kSave, ToolKind::kCommand, [](DialogTools& tools, bool) { tools.SaveConfiguration(); }, false,
     "ToolSave", "Save...(保存)", "Save configuration...(保存配置)", "Save configuration (保存配置)",
     "Save the form to a JSON file that velmor-cli write --from takes (Ctrl+S)", Qt::CTRL | Qt::Key_S},
    {Tool::kOpen, ToolKind::kCommand, [](DialogTools& tools, bool) { tools.OpenConfiguration(); }, false,
     "ToolOpen", "Open...(打开)", "Open configuration...(打开配置)", "Open configuration (打开配置)",
     "Fill the form from a JSON file, such as velmor-cli read --json writes; nothing is sent until Write (Ctrl+O)",
     Qt::CTRL | Qt::Key_O},
    // Share starts on a choice alone: taking it back off (a failure, a disconnect) starts nothing.
    {Tool::kShare, ToolKind::kToggle, [](DialogTools& tools, bool on) { tools.ShareTraffic(on); }, true,
     "ToolShare", "Share(共享)", "Share traffic(共享数据)", "Share traffic (共享数据)",
     "While connected, share every line the unit sends with chart software: NMEA over TCP on 127.0.0.1:10110, or "
     "where VELMOR_SHARE says (Ctrl+E)",
     Qt::CTRL | Qt::Key_E},
    // Off at each start: nothing is kept between runs.
    {Tool::kRecordSession, ToolKind::kMenuToggle, [](DialogTools& tools, bool on) { tools.RecordSession(on); }, false,
     "ToolRecordSession", "Record session...(记录会话)", "Record session...(记录会话)", "Record session (记录会话)",
     "Record every line sent and received, with its time, to a file that Open log and velmor-cli monitor --replay "
     "play back; again to stop (Ctrl+R)",
     Qt::CTRL | Qt::Key_R},
    {Tool::kOpenLog, ToolKind::kMenuCommand, [](DialogTools& tools, bool) { tools.OpenLog(); }, false,
     "ToolOpenLog", "Open log...(打开日志)", "Open log...(打开日志)", "Open log (打开日志)",
     "Play a recorded session, a saved traffic log or an NMEA file into the Status panel, with no unit attached "
     "(Ctrl+L)",
     Qt::CTRL | Qt::Key_L},
    {Tool::kSurvey, ToolKind::kMenuCommand, [](DialogTools& tools, bool) { tools.Survey(); }, false,
     "ToolSurvey", "Survey...(检验)", "Survey...(检验)", "Survey (检验)",
     "The annual test: judge the installation item by item from the last Read and what the unit transmits, and save "
     "its report (Ctrl+P)",
     Qt::CTRL | Qt::Key_P},
}};
// clang-format on

const ToolRow& ToolRowOf(Tool tool) {
    return *std::find_if(kTools.begin(), kTools.end(), [tool](const ToolRow& row) { return row.tool == tool; });
}
