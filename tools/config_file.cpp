#include "tools/config_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

#include "text/record_json.h"
#include "form/file_prompt.h"
#include "form/message_box.h"
#include "protocol/writable_fields.h"
#include "text/escaped_text.h"
#include "tools/dialog_link.h"

namespace {

const char* kFilter = "JSON files (*.json);;All files (*)";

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

QString DefaultConfigurationName(DialogLink& dlg) {
    char text[20];
    const uint32_t mmsi = dlg.Record().mmsi;
    std::snprintf(text, sizeof text, "%09u", static_cast<unsigned>(mmsi));
    return QStringLiteral("Unit_%1.json").arg(QString::fromLatin1(text));
}

QString WriteConfigurationFile(const DeviceConfig& record, const QString& path) {
    const std::string json = JsonLine(DeviceToJson(record));
    // Written beside the target and renamed over it: a crash never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(json.data(), static_cast<qint64>(json.size())) != static_cast<qint64>(json.size()) || !file.commit()) {
        return file.errorString().isEmpty() ? QString::fromUtf8("cannot write the file") : file.errorString();
    }
    return QString();
}

bool SaveConfigurationFile(DialogLink& dlg) {
    const std::optional<DeviceConfig> record = dlg.FormRecord();
    if (!record) return false;
    const QString path = AskFileName(&dlg.Window(), {true, QString::fromUtf8("Save configuration (保存配置)"),
                                                     QDir::home().filePath(DefaultConfigurationName(dlg)), QString::fromUtf8(kFilter)});
    if (path.isEmpty()) return false;
    const QString error = WriteConfigurationFile(*record, path);
    if (error.isEmpty()) return true;
    ShowMessageBox(&dlg.Window(), QString::fromUtf8("Cannot save the configuration (无法保存配置):\n") + path + u'\n' + error,
                   MsgIcon::Exclamation);
    return false;
}

QStringList LoadConfigurationFile(DialogLink& dlg, const QString& path) {
    const RecordEdits read = EditsFromJsonFile(QFile::encodeName(path).toStdString());
    QStringList problems;
    for (const EditProblem& p : read.problems) problems << ProblemText(p);
    if (!problems.isEmpty()) return problems;
    // Every value was checked before the first box changes, so a refused file changes nothing.
    // What the file sets is the user's choice, as if typed.
    DeviceConfig record{};
    ApplyEdits(read.edits, record);
    FieldSet fields = 0;
    for (const FieldEdit& edit : read.edits) fields |= FieldBit(*edit.field);
    dlg.ShowFields(record, fields);
    return {};
}

bool OpenConfigurationFile(DialogLink& dlg) {
    const QString path = AskFileName(&dlg.Window(), {false, QString::fromUtf8("Open configuration (打开配置)"), QDir::homePath(), QString::fromUtf8(kFilter)});
    if (path.isEmpty()) return false;
    const QStringList problems = LoadConfigurationFile(dlg, path);
    if (problems.isEmpty()) return true;
    QString text = QString::fromUtf8("The file was not opened; the form is unchanged (文件未打开，表单未改变):\n") +
                   QString::fromStdString(EscapeControls(QFile::encodeName(path).toStdString())) + u'\n';
    for (qsizetype i = 0; i < problems.size() && i < kProblemsShown; ++i) text += QStringLiteral("\n• ") + problems[i];
    if (const qsizetype more = problems.size() - kProblemsShown; more > 0) {
        text += QString::fromUtf8("\n… and %1 more (另有 %1 个问题)").arg(more);
    }
    ShowMessageBox(&dlg.Window(), text, MsgIcon::Exclamation);
    return false;
}
