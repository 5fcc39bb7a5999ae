#include "form/message_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <utility>
#include <vector>

#include "res/resource.h"

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook g_hook;
    return g_hook;
}

// The real boxes open now, innermost last, and whether the program is ending.
std::vector<QPointer<QMessageBox>>& OpenBoxes() {
    static std::vector<QPointer<QMessageBox>> g_open;
    return g_open;
}
bool g_bAnswering = false;

void AnswerAsOkOrNo(QMessageBox* box) {
    if (box == nullptr) return;
    if (QAbstractButton* no = box->button(QMessageBox::No)) {
        no->click();
    } else if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
    } else {
        box->done(QMessageBox::Ok);
    }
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

// Runs a real box as plain text, counted among the open boxes while it runs; what exec gave.
int Exec(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    OpenBoxes().emplace_back(&box);
    const int result = box.exec();
    std::erase_if(OpenBoxes(), [&box](const QPointer<QMessageBox>& open) { return open == &box || open.isNull(); });
    return result;
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return std::exchange(Hook(), std::move(hook)); }

int ShowMessageBox(QWidget* owner, const QString& text, MsgIcon icon) {
    if (g_bAnswering) return IDOK;
    const MessageBoxCall call{text, ApplicationName(), icon};
    if (Hook()) return Hook()(owner, call);
    QMessageBox box(ToQt(icon), call.caption, call.text, QMessageBox::Ok, owner);
    Exec(box);
    return IDOK;
}

int AskYesNo(QWidget* owner, const QString& text) {
    if (g_bAnswering) return IDNO;
    const MessageBoxCall call{text, ApplicationName(), MsgIcon::Question, true};
    if (Hook()) return Hook()(owner, call) == IDYES ? IDYES : IDNO;
    QMessageBox box(QMessageBox::Question, call.caption, call.text, QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return Exec(box) == QMessageBox::Yes ? IDYES : IDNO;
}

void AnswerMessageBoxesFromNowOn() {
    g_bAnswering = true;
    // Innermost first: each answer ends that box's own loop.
    const std::vector<QPointer<QMessageBox>> open = OpenBoxes();
    for (auto box = open.rbegin(); box != open.rend(); ++box) AnswerAsOkOrNo(*box);
}

void ShowMessageBoxesAgain() { g_bAnswering = false; }

QString ApplicationName() {
    if (QCoreApplication::instance() == nullptr) return QString();
    // Only the last extension is dropped: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
