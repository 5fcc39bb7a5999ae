// A shown, initialised main dialog, with every message box captured instead of shown.
#pragma once

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dialog/cvelmor_dlg.h"
#include "form/form_edit.h"
#include "form/message_box.h"
#include "res/resource.h"

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousHook = SetMessageBoxHook([this](QWidget*, const MessageBoxCall& call) {
            m_boxes.push_back(call);
            return IDOK;
        });
        m_dlg = std::make_unique<CvelmorDlg>();
        m_dlg->show();
        m_dlg->activateWindow();  // no window manager does it on a bare X server
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.get()));
    }

    void TearDown() override {
        m_dlg.reset();
        SetMessageBoxHook(std::move(m_previousHook));
    }

    FormEdit* Edit(int id) const { return qobject_cast<FormEdit*>(m_dlg->GetDlgItem(id)); }
    QString Text(int id) const { return Edit(id)->text(); }
    // Sets a box as the program does (no filtering).
    void SetText(int id, const QString& text) const { Edit(id)->setText(text); }
    int FocusId() const {
        const QWidget* focus = QApplication::focusWidget();
        return focus == nullptr ? 0 : focus->property("controlId").toInt();
    }

    std::unique_ptr<CvelmorDlg> m_dlg;
    std::vector<MessageBoxCall> m_boxes;

private:
    MessageBoxHook m_previousHook;
};
