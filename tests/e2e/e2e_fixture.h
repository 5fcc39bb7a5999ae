// The real dialog, shown on Qt's offscreen platform, against the simulated unit on a
// pseudo-terminal that COM1 is mapped to. Message boxes are captured, never shown. The cycle runs
// on a test clock: a Write's settle costs no real time, and the cycle's timer ticks only as the
// test advances the clock.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dialog/commands.h"
#include "dialog/cvelmor_dlg.h"
#include "form/form_controls.h"
#include "form/message_box.h"
#include "res/resource.h"
#include "protocol/cycle_timing.h"
#include "protocol/sentences.h"
#include "sim/sim_unit.h"
#include "support/test_clock.h"

// The boxes of a cycle that heard no answer in time.
inline const QString kReadTimeoutBox = QString::fromUtf8("Read Fail!Timeout!（读取失败！超时！）");
inline const QString kWriteTimeoutBox = QString::fromUtf8("Write Fail!Timeout!（写入失败！超时！）");

class EndToEndTest : public ::testing::Test {
protected:
    using Clock = std::chrono::steady_clock;

    void SetUp() override { StartDialog(SimOptions{}); }

    // A new unit and a new dialog; a test may call it again to start over with other options.
    void StartDialog(SimOptions options, uint32_t faults = 0) {
        if (!m_hooked) {
            m_previousHook = SetMessageBoxHook([this](QWidget*, const MessageBoxCall& call) {
                m_boxes.push_back(call);
                return IDOK;
            });
            m_hooked = true;
        }
        m_dlg.reset();
        m_unit = std::make_unique<SimUnit>(std::move(options));
        for (uint32_t bit = 1; bit != 0; bit <<= 1) {
            if (faults & bit) m_unit->SetFault(static_cast<SimFault>(bit));
        }
        ASSERT_TRUE(m_unit->Start()) << m_unit->LastError();
        setenv("VELMOR_COM1", m_unit->TerminalPath().c_str(), 1);
        m_boxes.clear();
        m_dlg = std::make_unique<CvelmorDlg>();
        m_dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.get()));
    }

    void TearDown() override {
        m_dlg.reset();
        m_unit.reset();
        SetMessageBoxHook(std::move(m_previousHook));
        unsetenv("VELMOR_COM1");
    }

    void Click(int id) { qobject_cast<QAbstractButton*>(m_dlg->GetDlgItem(id))->click(); }
    QString Text(int id) const { return ControlText(m_dlg->GetDlgItem(id)); }
    void SetText(int id, const QString& text) { SetControlText(m_dlg->GetDlgItem(id), text); }
    bool Checked(int id) { return m_dlg->IsDlgButtonChecked(id) == 1; }

    void Connect() {
        Click(IDC_CONNECT);
        ASSERT_EQ(Text(IDC_CONNECT), QString::fromUtf8("Connected(已连接)"));
    }

    // Waits, with the event loop running, until `count` message boxes have been shown.
    bool WaitForBoxes(size_t count, int timeoutMs = 10000) {
        return QTest::qWaitFor([&] { return m_boxes.size() >= count; }, timeoutMs);
    }
    QString LastBox() const { return m_boxes.empty() ? QString() : m_boxes.back().text; }

    // Ticks of the cycle's timer: `count` of them pass on the test clock.
    void Ticks(int count) { m_clock.Advance(cycle_timing::kTick * count); }
    // The cycle is over: no timer runs, and a long while on the clock brings no further box.
    ::testing::AssertionResult NothingMoreComes() {
        const size_t boxes = m_boxes.size();
        if (m_clock.RunningTimers() != 0) {
            return ::testing::AssertionFailure() << m_clock.RunningTimers() << " timer(s) still running";
        }
        m_clock.Advance(std::chrono::seconds(30));
        QCoreApplication::processEvents();
        if (m_boxes.size() != boxes) {
            return ::testing::AssertionFailure() << "a box came later: " << m_boxes.back().text.toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // Reads the unit and waits for the verdict.
    void ReadUnit() {
        const size_t before = m_boxes.size();
        Click(IDC_READ);
        ASSERT_TRUE(WaitForBoxes(before + 1));
        ASSERT_EQ(LastBox(), QStringLiteral("Successful Reading!"));
    }

    std::vector<std::string> Queries() const {
        return std::vector<std::string>(kQueryBurst.begin(), kQueryBurst.end());
    }
    // The unit's received lines with their line feeds, as they were on the line.
    std::vector<std::string> LinesOnTheLine() const {
        std::vector<std::string> lines = m_unit->ReceivedLines();
        for (std::string& line : lines) line += '\n';
        return lines;
    }

    TestClock m_clock;  // first in, last out: the dialog's timers are made from it
    std::unique_ptr<SimUnit> m_unit;
    std::unique_ptr<CvelmorDlg> m_dlg;
    std::vector<MessageBoxCall> m_boxes;

private:
    MessageBoxHook m_previousHook;
    bool m_hooked = false;
};
