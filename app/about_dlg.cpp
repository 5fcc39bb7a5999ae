/*
 * Shows the About box from a constant table of controls. BuildForm() creates them on the dialog,
 * and the constructor then finds the OK button by its id and ties its click to accept(), which
 * ends a modal exec().
 */
#include "app/about_dlg.h"

#include <QPushButton>

#include "form/form_builder.h"
#include "res/resource.h"
#include "velmor_version.h"

namespace {

using K = ControlKind;

// clang-format off
constexpr ControlSpec kAboutControls[] = {
    {IDC_STATIC, "IDC_STATIC", K::Icon,          kIconPath,                            14, 14,  20, 20, kStyleNone, 0},
    {IDC_STATIC, "IDC_STATIC", K::Label,         "velmor，" VELMOR_VERSION_SHORT " 版", 42, 14, 114,  8, kGroupStart, 0},
    {IDOK,       "IDOK",       K::DefPushButton, "确定",                               113, 41, 50, 14, kGroupStart, 0},
};
// clang-format on

const DialogTemplate kAboutTemplate = {IDD_ABOUTBOX, "关于 velmor", 170, 62, kAboutControls};

}  // namespace

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent) {
    const FormControls form = BuildForm(*this, kAboutTemplate);
    // The cast gives null unless the item is a push button, and then nothing is connected.
    if (auto* ok = qobject_cast<QPushButton*>(form.Item(IDOK))) {
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
}

CAboutDlg::~CAboutDlg() = default;
