// The Traffic panel's keeping of lines: bounded, batched, never a wait for the receive thread.
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <string>
#include <thread>

#include "tools/dialog_tools.h"
#include "form/file_prompt.h"
#include "tools/traffic_panel.h"
#include "tools/traffic_text.h"
#include "support/dialog_fixture.h"

namespace {

// Feeds lines to the dialog as the link would and follows them into the panel's rows, its log text
// and a saved file. Lines wait in the recorder until the panel takes them over in batches, so a
// test either lets the event loop run until the rows arrive or calls DrainNow. File prompts are
// answered by a hook that records each call and returns m_answer, which therefore has to be set
// before a save starts.
class TrafficTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_previousPrompt = SetFilePromptHook([this](QWidget*, const FilePromptCall& call) {
            m_prompts.push_back(call);
            return m_answer;
        });
    }
    void TearDown() override {
        // Put back before the rest is torn down: the hook captures this fixture and must not
        // outlive it.
        SetFilePromptHook(std::move(m_previousPrompt));
        DialogTest::TearDown();
    }

    TrafficPanel& Panel() const { return *m_dlg->Tools()->Traffic(); }
    // Counts the model's rows, not what is on screen, so it also works in the tests that never
    // open the panel.
    int Rows() const { return Panel().Model().rowCount(); }
    QString Row(int i) const { return Panel().Model().index(i).data().toString(); }

    // Lines from another thread, as the receive thread gives them.
    void ReceiveOnAnotherThread(int count, const std::string& stem) {
        // The join blocks the user-interface thread until every line is handed over, so nothing
        // queued for that thread can run meanwhile. Numbers start at 0: a count of 3 with "first,"
        // gives "first,0" to "first,2".
        std::thread([this, count, stem] {
            for (int i = 0; i < count; ++i) m_dlg->OnLineReceived(stem + std::to_string(i));
        }).join();
    }

    QString m_answer;
    std::vector<FilePromptCall> m_prompts;

private:
    FilePromptHook m_previousPrompt;
};

// An hour of a unit talking 60 lines a second: the panel keeps the last 10,000, the rest is gone,
// and the talking thread never once waited for the dialog.
TEST_F(TrafficTest, KeepsTheLastTenThousandLinesOfAnHour) {
    const int waitsBefore = m_dlg->UiCallsThatWaited();
    // 60 × 60 × 60 = 216,000 lines, numbered 0 to 215,999; the last 10,000 of them begin at
    // 206,000.
    ReceiveOnAnotherThread(60 * 60 * 60, "!AIVDM,");
    // The event loop has not run since the lines came, so the recorder has to keep its bound
    // without the panel's help.
    EXPECT_LE(m_dlg->Tools()->Recorder().Waiting(), TrafficRecorder::kCapacity);
    // The row count alone is not enough: it can reach 10,000 while later lines still wait in the
    // recorder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == 10'000 && m_dlg->Tools()->Recorder().Waiting() == 0; }, 5000));
    EXPECT_TRUE(Row(9'999).contains(QStringLiteral("!AIVDM,215999")));
    EXPECT_TRUE(Row(0).contains(QStringLiteral("!AIVDM,206000")));
    EXPECT_EQ(m_dlg->UiCallsThatWaited(), waitsBefore) << "traffic never waits for the user-interface thread";

    ReceiveOnAnotherThread(5, "more,");
    // The row count stays at 10,000 when new lines push out old ones, so the wait looks at the
    // last row's text instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Row(9'999).contains(QStringLiteral("more,4")); }, 5000));
    EXPECT_EQ(Rows(), 10'000);
}

TEST_F(TrafficTest, PauseHoldsTheViewClearEmptiesIt) {
    ReceiveOnAnotherThread(3, "first,");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == 3; }, 5000));

    Panel().SetPaused(true);
    ReceiveOnAnotherThread(4, "while paused,");
    // Runs the event loop for a while, to give a batch that ignored the pause the chance to show
    // up.
    QTest::qWait(300);
    EXPECT_EQ(Rows(), 3) << "the view holds still";
    EXPECT_EQ(m_dlg->Tools()->Recorder().Waiting(), 4u) << "nothing is lost meanwhile";
    // One line end per line: the 3 rows in the view and the 4 still waiting in the recorder.
    EXPECT_EQ(Panel().LogText().count(u'\n'), 7) << "a saved log has them";

    Panel().SetPaused(false);
    // Checked without a wait: ending the pause brings in the waiting lines within the call.
    EXPECT_EQ(Rows(), 7);
    EXPECT_TRUE(Row(6).contains(QStringLiteral("while paused,3")));

    Panel().ClearLines();
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(Panel().LogText().isEmpty());
}

TEST_F(TrafficTest, SaveLogWritesTheLinesUnderItsDefaultName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This line brings its own line end and still has to make a single row, so one sent and two
    // received lines give three.
    m_dlg->OnLineSent("$PAMC,Q,MID*hh\n");
    ReceiveOnAnotherThread(2, "$PAMC,R,MID,");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == 3; }, 5000));

    m_answer = dir.filePath(QStringLiteral("log.txt"));
    QTest::keyClick(Edit(IDC_MMSI), Qt::Key_T, Qt::ControlModifier);
    Panel().findChild<QPushButton*>(QStringLiteral("TrafficSaveLog"))->click();
    ASSERT_EQ(m_prompts.size(), 1u);
    EXPECT_TRUE(m_prompts[0].save);
    // The pattern is tied to the end only, so any folder may stand before the file name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/Log_\\d{9}_\\d{8}_\\d{6}\\.txt$")).match(m_prompts[0].suggestion).hasMatch())
        << m_prompts[0].suggestion.toStdString();

    QFile file(m_answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text after the last line end is an empty piece; skipping it leaves exactly the three
    // lines.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], Row(0));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("$PAMC,Q,MID*hh")));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("$PAMC,R,MID,1")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("log.txt")}) << "no temporary left";
    EXPECT_TRUE(m_boxes.empty());
}

// What a line shows: its checksum mark, code page 936 text decoded, any other byte (and any control
// character) as a hex escape; never U+FFFD, never an escape sequence for a terminal or a widget.
TEST_F(TrafficTest, LinesAreShownSafelyWithTheirChecksumMark) {
    struct Case {
        const char* label;
        std::string line;
        const char* shows;
        bool flagged;
    };
    // The checksum is the exclusive or of the characters between $ and *: for "PAMC,R,MOD,0," it
    // comes to 3B, so the first case passes and the same line with 00 is flagged. The Chinese name
    // is decoded although its line is flagged.
    const Case cases[] = {
        {"good reply", "$PAMC,R,MOD,0,*3B", "MOD reply: SO-TDMA", false},
        {"bad checksum", "$PAMC,R,MOD,0,*00", "[bad checksum *00, expected *3B]", true},
        {"no checksum", "noise", "[no checksum]", true},
        {"not code page 936", std::string("$AITXT,\xff\xfe\x1b[0m*00"), "\\xFF\\xFE\\x1B[0m", true},
        {"a Chinese name", "$AISSD,BX1,\xBA\xA3\xD0\xC7,010,020,03,04,0,AI*00", "海星", true},
    };
    for (const Case& c : cases) m_dlg->OnLineReceived(c.line);
    Panel().DrainNow();
    // Has to stop the test on a mismatch, because the loop below uses the row number as the index
    // into cases.
    ASSERT_EQ(Rows(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < Rows(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(Row(i).contains(QString::fromUtf8(c.shows))) << Row(i).toStdString();
        EXPECT_FALSE(Row(i).contains(QChar(0xFFFD)));
        EXPECT_FALSE(Row(i).contains(QChar(0x1B)));
        // A flagged row carries ! or ? after the direction sign; a good one must carry neither, so
        // the mark is checked both ways.
        EXPECT_EQ(Row(i).contains(QStringLiteral(" ms < ! ")) || Row(i).contains(QStringLiteral(" ms < ? ")), c.flagged);
        EXPECT_EQ(Panel().Model().index(i).data(Qt::ForegroundRole).isValid(), c.flagged) << "flagged lines stand out";
    }
}

TEST_F(TrafficTest, ACancelledSaveWritesNothing) {
    // An empty answer stands for a cancelled prompt: the save asks once, returns false and shows
    // no box.
    m_answer.clear();
    EXPECT_FALSE(Panel().SaveLog());
    EXPECT_EQ(m_prompts.size(), 1u);
    EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
