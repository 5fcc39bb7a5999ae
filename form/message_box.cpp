/*
 * Sends each message either to the installed hook or to a modal QMessageBox, with the same text,
 * caption and icon. The hook sits in one process-wide slot, read and swapped without a lock.
 */
#include "form/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <utility>

#include "res/resource.h"

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook g_hook;
    return g_hook;
}

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::None: return QMessageBox::NoIcon;
        case MsgIcon::Exclamation: return QMessageBox::Warning;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::Stop: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return std::exchange(Hook(), std::move(hook)); }

int ShowMessageBox(QWidget* owner, const QString& text, MsgIcon icon) {
    const MessageBoxCall call{text, ApplicationName(), icon};
    if (Hook()) return Hook()(owner, call);
    QMessageBox box(ToQt(icon), call.caption, call.text, QMessageBox::Ok, owner);
    // Keeps Qt from detecting rich text, so "<b>" in a message shows as typed.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return IDOK;
}

QString ApplicationName() {
    if (QCoreApplication::instance() == nullptr) return QString();
    // Only the last extension is dropped: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
