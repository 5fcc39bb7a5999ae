// The dialog's Survey against the simulated unit (Qt's offscreen platform): it waits for a Read
// of this connection and sends nothing itself, judges what the Status panel hears, saves the same
// report, and its statuses are velmor-cli survey's for the same unit.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <map>

#include "e2e_fixture.h"
#include "support/cli_process.h"
#include "support/output_lines.h"
#include "support/scratch_dir.h"
#include "tools/dialog_tools.h"
#include "tools/survey_tool.h"

namespace {

using namespace std::chrono_literals;

class SurveyDialogTest : public EndToEndTest {
protected:
    void SetUp() override {
        StartDialog(
            {.trafficRate = 20, .trafficSeed = 3, .ownReportPeriod = 500ms, .ownStaticPeriod = 2s, .alarmPeriod = 1s},
            static_cast<uint32_t>(SimFault::kBusy) | static_cast<uint32_t>(SimFault::kNoUtc));
    }
    SurveyTool& Survey() { return *m_dlg->Tools()->Surveyor(); }
    QString State() { return Survey().Window()->findChild<QLabel*>(QStringLiteral("SurveyState"))->text(); }
    // An item's status as the survey judges it now.
    std::string Judged(std::string_view id) {
        for (const SurveyItemResult& r : Survey().Current().items) {
            if (r.row->id == id) return std::string(SurveyStatusName(r.verdict.status));
        }
        return {};
    }
    std::map<std::string, std::string> Shown() {
        std::map<std::string, std::string> out;
        QTreeWidget* items = Survey().Items();
        for (int i = 0; i < items->topLevelItemCount(); ++i) {
            const QString status = items->topLevelItem(i)->text(2);
            out[items->topLevelItem(i)->text(0).toStdString()] = status.left(status.indexOf(u' ')).toStdString();
        }
        return out;
    }
};

TEST_F(SurveyDialogTest, JudgesTheLastReadAndWhatIsHeardAsTheCommandDoes) {
    Connect();
    QTest::keyClick(m_dlg.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_NE(Survey().Window(), nullptr);
    ASSERT_TRUE(Survey().Window()->isVisible());
    // No Read yet: it says so and has sent nothing.
    EXPECT_TRUE(State().contains(QStringLiteral("No Read of this connection"))) << State().toStdString();
    EXPECT_TRUE(m_unit->ReceivedLines().empty());
    EXPECT_EQ(Shown()["2.1"], "fail");
    QPushButton* save = Survey().Window()->findChild<QPushButton*>(QStringLiteral("SurveySave"));
    EXPECT_FALSE(save->isEnabled()) << "no report of a unit never read";

    // Its Read button is the dialog's Read.
    const size_t boxes = m_boxes.size();
    Survey().Window()->findChild<QPushButton*>(QStringLiteral("SurveyRead"))->click();
    ASSERT_TRUE(WaitForBoxes(boxes + 1));
    EXPECT_EQ(LastBox(), QStringLiteral("Successful Reading!"));
    EXPECT_EQ(m_unit->ReceivedLines().size(), kQueryBurst.size()) << "the query burst alone";
    ASSERT_TRUE(QTest::qWaitFor([&] { return State().contains(QStringLiteral("every on-air item heard")); }, 20000))
        << State().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown()["6.1"] == "pass"; }, 20000));
    std::map<std::string, std::string> shown = Shown();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(shown["2.1"], "pass");
    EXPECT_EQ(shown["2.4"], "pass");
    EXPECT_EQ(shown["3.2"], "warn");
    EXPECT_EQ(shown["3.5"], "pass");
    EXPECT_EQ(shown["5.4"], "pass");
    EXPECT_EQ(shown["5.5"], "warn") << "no Write on this connection";
    EXPECT_EQ(m_unit->ReceivedLines().size(), kQueryBurst.size()) << "listening sends nothing";

    // The same report as the command's.
    const ScratchDir dir("velmor-survey-dialog");
    const QString path = QString::fromStdString((dir.Path() / "R.pdf").string());
    EXPECT_EQ(Survey().SaveReport(path), QString());
    const CliRun text = RunProgram({"pdftotext", "-raw", path.toStdString(), "-"});
    EXPECT_TRUE(Has(text.out, "AIS annual test report")) << text.out << text.err;
    EXPECT_TRUE(Has(text.out, "warn (警告)")) << text.out;

    // velmor-cli on the same unit, once the dialog has let go of the port, judges alike.
    Click(IDC_CONNECT);
    const CliRun run = RunCli({"survey", "--port", m_unit->TerminalPath(), "--json", "--seconds", "20"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Json j = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << run.out;
    for (const Json& item : j["items"]) {
        const std::string id = item["id"].get<std::string>();
        SCOPED_TRACE(id);
        EXPECT_EQ(item["status"].get<std::string>(), shown[id]);
    }
}

// A Write of this connection that its read-back confirmed passes 5.5; a new connection forgets it.
TEST_F(SurveyDialogTest, AConfirmedWriteOfThisConnectionPassesSendData) {
    Connect();
    ReadUnit();
    const size_t boxes = m_boxes.size();
    Click(IDC_WRITE);  // the settle runs on the test clock
    ASSERT_TRUE(WaitForBoxes(boxes + 1));
    ASSERT_EQ(LastBox(), QStringLiteral("Successful Writing!!"));
    QTest::keyClick(m_dlg.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Shown()["5.5"], "pass");
    Click(IDC_CONNECT);
    Connect();
    QTest::keyClick(m_dlg.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(Shown()["5.5"], "warn");
    EXPECT_EQ(Shown()["5.4"], "fail") << "no Read of this connection";
}

// Left open across a reconnect, the window forgets what it heard: another connection may be
// another unit, whose Read must not be judged against the last one's reports.
TEST_F(SurveyDialogTest, LeftOpenAcrossAReconnectItForgetsTheOwnReportsHeard) {
    // The own static report once a minute: it comes after the Write, then not again in this test.
    StartDialog(
        {.trafficRate = 20, .trafficSeed = 3, .ownReportPeriod = 500ms, .ownStaticPeriod = 60s, .alarmPeriod = 1s},
        static_cast<uint32_t>(SimFault::kBusy));
    Connect();
    ReadUnit();
    QTest::keyClick(m_dlg.get(), Qt::Key_P, Qt::ControlModifier);
    const size_t boxes = m_boxes.size();
    Click(IDC_WRITE);
    ASSERT_TRUE(WaitForBoxes(boxes + 1));
    ASSERT_EQ(LastBox(), QStringLiteral("Successful Writing!!"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Judged("2.4") == "pass"; }, 20000)) << Judged("2.4");

    const auto reconnected = std::chrono::steady_clock::now();
    Click(IDC_CONNECT);
    Connect();
    ReadUnit();
    ASSERT_TRUE(Survey().Window()->isVisible());
    EXPECT_EQ(Judged("2.4"), "not-heard");
    EXPECT_LE(Survey().Current().evidence.listenedSeconds,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - reconnected).count())
        << "listening starts anew";
}

}  // namespace
