#include "tools/config_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

#include "text/record_json.h"
#include "res/control_ids.h"
#include "form/cp936_text.h"
#include "dialog/cvelmor_dlg.h"
#include "dialog/field_boxes.h"
#include "form/file_prompt.h"
#include "form/message_box.h"
#include "protocol/writable_fields.h"
#include "dialog/reply_form.h"
#include "text/escaped_text.h"

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }
const char* kFilter = "JSON files (*.json);;All files (*)";

// The form's validated members, on top of the record as last read: the voyage data and the
// version describe the unit and go into the file as they are.
DeviceConfig RecordFromMembers(CvelmorDlg& dlg) {
    DeviceConfig d = dlg.DeviceSnapshot();
    const auto number = [&d](WritableFieldId id, int32_t value) {
        if (value >= 0) Writable(id).setNumber(d, static_cast<uint32_t>(value));
    };
    number(kFieldMmsi, dlg.m_nMMSI);
    number(kFieldImo, dlg.m_nIMO);
    number(kFieldDimA, dlg.m_nDimension[0]);
    number(kFieldDimB, dlg.m_nDimension[1]);
    number(kFieldDimC, dlg.m_nDimension[2]);
    number(kFieldDimD, dlg.m_nDimension[3]);
    number(kFieldShipType, dlg.m_nShipType);
    number(kFieldTxSwitch, dlg.m_nTxSwitch);  // -1 (neither button on) keeps the unit's value
    number(kFieldTdmaMode, dlg.m_nTdmaMode);
    number(kFieldGroupId, dlg.m_nGroupID);
    number(kFieldSartNumber, dlg.m_nSART);
    Writable(kFieldName).setText(d, dlg.m_strName);
    Writable(kFieldCallSign).setText(d, dlg.m_strCallSign);
    return d;
}

// The form updates for the fields the file holds, shown as a Read shows them.
std::vector<FormUpdate> UpdatesFor(const std::vector<FieldEdit>& edits) {
    DeviceConfig d{};
    ApplyEdits(edits, d);
    std::vector<FormUpdate> out;
    for (const FieldEdit& edit : edits) {
        // Each field is shown as the reply that carries it shows it in a Read.
        const auto* shown = std::find_if(std::begin(kFieldBoxes), std::end(kFieldBoxes),
                                         [&edit](const FieldBoxes& b) { return &Writable(b.field) == edit.field; });
        if (shown == std::end(kFieldBoxes)) continue;
        const ReplyKind reply = Writable(shown->field).reply;
        if (reply == ReplyKind::kVsd) {  // the ship type, as OnVoyageData shows it
            char text[8];
            const int n = std::snprintf(text, sizeof text, "%u", unsigned{d.shipType});
            out.push_back({IDC_SHIPTYPE, false, 0, std::string(text, n > 0 ? static_cast<size_t>(n) : 0)});
            continue;
        }
        for (const FormUpdate& u : FormUpdatesFor(reply, d)) {
            if (u.id == shown->ids[0] || u.id == shown->ids[1]) out.push_back(u);
        }
    }
    return out;
}

// A problem quotes the file's keys and values escaped already; it is cut so that one key of a
// megabyte does not make the box wider than the screen.
QString ProblemText(const EditProblem& p) {
    constexpr qsizetype kLongest = 200;
    QString text = QString::fromStdString(EscapeControlsKeepingEscapes(p.message));
    if (text.size() > kLongest) {
        qsizetype cut = kLongest;
        if (text.at(cut - 1).isHighSurrogate()) --cut;
        text = text.left(cut) + QStringLiteral("…");
    }
    return text;
}

// The box names this many problems and counts the rest, so that a file with thousands of them
// still gives a box that fits on the screen.
constexpr qsizetype kProblemsShown = 10;

}  // namespace

QString DefaultConfigurationName(CvelmorDlg& dlg) {
    char text[20];
    const uint32_t mmsi = dlg.DeviceSnapshot().mmsi;
    std::snprintf(text, sizeof text, "%09u", static_cast<unsigned>(mmsi));
    return QStringLiteral("Unit_%1.json").arg(QString::fromLatin1(text));
}

QString WriteConfigurationFile(CvelmorDlg& dlg, const QString& path) {
    const std::string json = JsonLine(DeviceToJson(RecordFromMembers(dlg)));
    // Written beside the target and renamed over it: a crash never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(json.data(), static_cast<qint64>(json.size())) != static_cast<qint64>(json.size()) || !file.commit()) {
        return file.errorString().isEmpty() ? Utf8("cannot write the file") : file.errorString();
    }
    return QString();
}

bool SaveConfigurationFile(CvelmorDlg& dlg) {
    if (!dlg.UpdateData(true)) return false;  // the same prompt and focus as a Write
    const QString path = AskFileName(&dlg, {true, Utf8("Save configuration (保存配置)"),
                                            QDir::home().filePath(DefaultConfigurationName(dlg)), Utf8(kFilter)});
    if (path.isEmpty()) return false;
    const QString error = WriteConfigurationFile(dlg, path);
    if (error.isEmpty()) return true;
    dlg.AfxMessageBox(Utf8("Cannot save the configuration (无法保存配置):\n") + path + u'\n' + error);
    return false;
}

QStringList LoadConfigurationFile(CvelmorDlg& dlg, const QString& path) {
    const RecordEdits read = EditsFromJsonFile(QFile::encodeName(path).toStdString());
    QStringList problems;
    for (const EditProblem& p : read.problems) problems << ProblemText(p);
    if (!problems.isEmpty()) return problems;
    // Every value was checked before the first box changes, so a refused file changes nothing.
    // What the file sets is the user's choice, as if typed.
    for (const FieldEdit& edit : read.edits) {
        dlg.m_unreadFields.fetch_and(~(FieldSet{1} << static_cast<size_t>(edit.field - kWritableFields.data())));
    }
    for (const FormUpdate& u : UpdatesFor(read.edits)) {
        if (u.isCheck) {
            dlg.CheckDlgButton(u.id, u.check);
        } else {
            dlg.SetDlgItemText(u.id, u.text);
        }
    }
    return {};
}

bool OpenConfigurationFile(CvelmorDlg& dlg) {
    const QString path = AskFileName(&dlg, {false, Utf8("Open configuration (打开配置)"), QDir::homePath(), Utf8(kFilter)});
    if (path.isEmpty()) return false;
    const QStringList problems = LoadConfigurationFile(dlg, path);
    if (problems.isEmpty()) return true;
    QString text = Utf8("The file was not opened; the form is unchanged (文件未打开，表单未改变):\n") +
                   QString::fromStdString(EscapeControls(QFile::encodeName(path).toStdString())) + u'\n';
    for (qsizetype i = 0; i < problems.size() && i < kProblemsShown; ++i) text += QStringLiteral("\n• ") + problems[i];
    if (const qsizetype more = problems.size() - kProblemsShown; more > 0) {
        text += Utf8("\n… and %1 more (另有 %1 个问题)").arg(more);
    }
    dlg.AfxMessageBox(text);
    return false;
}
