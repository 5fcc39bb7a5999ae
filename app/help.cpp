#include "app/help.h"

#include "form/message_box.h"
#include "link/port_map.h"

namespace {

// One line a range of the port map ("COM1-COM8 → /dev/ttyUSB0-7"), from the map itself; an entry
// the environment overrides shows as it is, on a line of its own.
QString PortMapText() {
    QString text;
    for (const PortRange& r : kPortRanges) {
        const QString prefix = QString::fromUtf8(r.prefix.data(), static_cast<qsizetype>(r.prefix.size()));
        const int end = r.firstCom + r.count;
        // The loop has no step of its own: each branch moves `first` past the ports it has
        // printed. With COM1-COM8 in a range and COM3 overridden, the lines are COM1-COM2, COM3
        // and COM4-COM8.
        for (int first = r.firstCom; first < end;) {
            const std::string device = ComDevicePath(first);
            // A difference from the fixed path marks an override. Such ports are never merged, as
            // their devices need not be numbered in a row.
            if (device != FixedComDevicePath(first)) {
                text += QStringLiteral("  COM%1 → %2\n").arg(first).arg(QString::fromStdString(device));
                ++first;
                continue;
            }
            // Extends the run while the next port still has its fixed device, stopping at the end
            // of the range or before an override.
            int last = first;
            while (last + 1 < end && ComDevicePath(last + 1) == FixedComDevicePath(last + 1)) ++last;
            if (last == first) {
                text += QStringLiteral("  COM%1 → %2%3\n").arg(first).arg(prefix).arg(first - r.firstCom);
            } else {
                // Device numbers count from the start of the range, not of the run: in a range
                // from COM1, the run COM4-COM8 shows devices 3-7.
                text += QStringLiteral("  COM%1-COM%2 → %3%4-%5\n")
                            .arg(first)
                            .arg(last)
                            .arg(prefix)
                            .arg(first - r.firstCom)
                            .arg(last - r.firstCom);
            }
            first = last + 1;
        }
    }
    return text;
}

}  // namespace

QString HelpText() {
    return QString::fromUtf8(
               "Connect (连接)\n"
               "  1. Choose the unit's port under Serial port; each entry's tooltip names its device.\n"
               "  2. Press NOT Connect(未连接); it then reads Connected(已连接).\n"
               "  3. Read(读取) fetches the settings; Write(写入) sends your edits and reads them back.\n"
               "\n"
               "Tools (工具)\n"
               "  Find(查找) Ctrl+F: asks every serial device at once and selects the port whose unit answers.\n"
               "  Traffic(通信) Ctrl+T: every line sent and received since Connect; Save log keeps it.\n"
               "    Its line sends a sentence you type (发送语句): Enter sends, \"$\" and the checksum are added, Up and Down recall.\n"
               "    A sentence that may change the unit or make it transmit asks first. Lines that answer it are marked [answer (应答)].\n"
               "    Replies change the form as any reply does: a MID reply replaces MMSI and IMO, unsent edits included.\n"
               "    A VSD reply ends a cycle as the Read's own does, adding to what that cycle heard: after a Read it says\n"
               "    Successful Reading!, after a Write it judges that Write's read-back again with the ship type it reports.\n"
               "  Status(状态) Ctrl+I: what the unit transmits on the air.\n"
               "  Save...(保存) Ctrl+S, Open...(打开) Ctrl+O: the form as a JSON file, as velmor-cli reads and writes it.\n"
               "  Survey...(检验) Ctrl+P, in the window menu: the annual test item by item from the last Read and what the unit transmits, and its report.\n"
               "  Hints beside the boxes say what a value means and which look implausible; they never block.\n"
               "\n"
               "Keys (按键)\n"
               "  Tab goes from box to box. F6 goes round TX Switch, Mode, the tool row (arrow keys along it, Space presses) and the lists beside the form (and the Traffic panel's line).\n"
               "  In TX Switch and Mode the arrow keys choose and Space turns on the focused button: the choice is made at once.\n"
               "  Do not press Enter to confirm a choice: Enter anywhere but on a button or the Traffic panel's line checks the form and closes velmor. Escape closes it unchecked.\n"
               "\n"
               "Port map (端口映射)\n") +
           PortMapText() +
           QString::fromUtf8(
               "  VELMOR_COM<n>=<device> gives port n another device.\n"
               "\n"
               "Simulated unit (模拟设备)\n"
               "  ./velmor.sh demo starts it and maps it to COM1. By hand:\n"
               "  build/default/sim/velmor-sim --link /tmp/unit\n"
               "  VELMOR_COM1=/tmp/unit build/default/app/velmor");
}

void ShowHelp(QWidget* owner) { ShowMessageBox(owner, HelpText(), MsgIcon::Information); }
