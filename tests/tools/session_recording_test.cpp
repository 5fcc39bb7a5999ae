// Record session's writer against a disk that does not keep up: a pipe nobody reads yet. The
// adding side never waits; what the queue cannot hold is counted as lost, said in the file where
// it was lost, and reported at the end; every line is either written or counted. Neither the
// window nor the end of a recording waits on the file: a FIFO nobody reads is refused at once, a
// reader that stops reading is given up. While a recording runs, the window shows it.
#include <QAction>
#include <QLabel>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "form/file_prompt.h"
#include "support/dialog_fixture.h"
#include "support/scratch_dir.h"
#include "tools/dialog_tools.h"
#include "tools/session_recording.h"

namespace {

TEST(SessionRecordingTest, ADiskThatCannotKeepUpLosesLinesCountedAndSaid) {
    ScratchDir dir("velmor-recording");
    const std::string fifo = (dir.Path() / "slow").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // there, and not reading
    ASSERT_GE(reader, 0);

    SessionRecording recording;
    ASSERT_EQ(recording.Start(fifo), std::nullopt);
    // The writer may hold one whole queue's worth in hand, stuck on the pipe, while the queue
    // fills again: only more than twice the bound is sure to lose lines.
    const size_t total = 2 * SessionRecording::kMaxWaiting + 20'000;
    const auto started = std::chrono::steady_clock::now();
    for (size_t i = 0; i < total; ++i) recording.Add(TrafficDirection::kReceived, "!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0*2C");
    // Adding never waited for the writer, which is stuck on the full pipe.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

    // Now the disk catches up.
    fcntl(reader, F_SETFL, 0);
    std::future<std::string> drained = std::async(std::launch::async, [reader] {
        std::string all;
        char buffer[65536];
        ssize_t n = 0;
        while ((n = read(reader, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<size_t>(n));
        return all;
    });
    const SessionRecording::Summary summary = recording.Stop();
    const std::string written = drained.get();
    close(reader);
    EXPECT_TRUE(summary.problem.empty()) << summary.problem;
    EXPECT_GT(summary.lost, 0u);
    EXPECT_EQ(summary.lines + summary.lost, total);
    EXPECT_NE(written.find(" N " + std::to_string(summary.lost) + " lines lost here"), std::string::npos);
    size_t lines = 0;
    for (size_t at = written.find(" R !AIVDM"); at != std::string::npos; at = written.find(" R !AIVDM", at + 1)) ++lines;
    EXPECT_EQ(lines, summary.lines);
}

// The bound a test gives a call that must not wait on the file: far beyond what it takes, short
// of a hung suite. When it runs out, the file is read, so that the call ends and the test fails.
constexpr auto kNoWaitBound = std::chrono::seconds(10);

// Opens the FIFO's reading end if `done` has not come within the bound, and reads it until the
// object goes: a blocked open() or write then goes on. Says whether it had to.
class Rescue {
public:
    Rescue(std::string fifo, std::future<void> done) {
        m_thread = std::thread([this, fifo = std::move(fifo), done = std::move(done)] {
            if (done.wait_for(kNoWaitBound) == std::future_status::ready) return;
            m_rescued = true;
            const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
            char buffer[65536];
            while (reader >= 0 && !m_over.load()) {
                pollfd in{reader, POLLIN, 0};
                if (poll(&in, 1, 50) > 0 && read(reader, buffer, sizeof buffer) == 0) break;
            }
            if (reader >= 0) close(reader);
        });
    }
    ~Rescue() {
        m_over = true;
        m_thread.join();
    }
    bool Rescued() const { return m_rescued.load(); }

private:
    std::atomic<bool> m_rescued{false};
    std::atomic<bool> m_over{false};
    std::thread m_thread;
};

TEST(SessionRecordingTest, AFifoThatNobodyReadsIsRefusedAtOnce) {
    ScratchDir dir("velmor-recording");
    const std::string fifo = (dir.Path() / "nobody").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SessionRecording recording;
    std::optional<std::string> problem;
    {
        std::promise<void> started;
        Rescue rescue(fifo, started.get_future());
        problem = recording.Start(fifo);
        started.set_value();
        recording.Stop();
        EXPECT_FALSE(rescue.Rescued()) << "Start waited for a reader";
    }
    EXPECT_EQ(problem, std::optional<std::string>("no program is reading the FIFO"));
    EXPECT_FALSE(recording.Recording());
}

TEST(SessionRecordingTest, AReaderThatStopsReadingHoldsStopUpForASecondAtMost) {
    ScratchDir dir("velmor-recording");
    const std::string fifo = (dir.Path() / "stalled").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // there, and never reading
    ASSERT_GE(reader, 0);
    SessionRecording recording;
    ASSERT_EQ(recording.Start(fifo), std::nullopt);
    const size_t total = 20'000;  // far more than a pipe holds
    for (size_t i = 0; i < total; ++i) recording.Add(TrafficDirection::kReceived, "!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0*2C");
    SessionRecording::Summary summary;
    bool rescued = false;
    {
        std::promise<void> stopped;
        Rescue rescue(fifo, stopped.get_future());
        summary = recording.Stop();
        stopped.set_value();
        rescued = rescue.Rescued();
    }
    close(reader);
    EXPECT_FALSE(rescued) << "Stop waited for the reader";
    EXPECT_NE(summary.problem.find("its reader took nothing"), std::string::npos) << summary.problem;
    EXPECT_GT(summary.lost, 0u);
    EXPECT_EQ(summary.lines + summary.lost, total);
}

class RecordSessionDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        m_previousPrompt = SetFilePromptHook([this](QWidget*, const FilePromptCall&) { return m_answer; });
    }
    void TearDown() override {
        SetFilePromptHook(std::move(m_previousPrompt));
        DialogTest::TearDown();
    }
    QAction* Record() const { return m_dlg->Tools()->Action(Tool::kRecordSession); }
    QLabel* Mark() const { return m_dlg->findChild<QLabel*>(QStringLiteral("RecordingMark")); }

    ScratchDir m_dir{"velmor-recording"};
    QString m_answer;

private:
    FilePromptHook m_previousPrompt;
};

TEST_F(RecordSessionDialogTest, AFifoThatNobodyReadsIsRefusedWithABoxThatSaysSo) {
    const std::string fifo = (m_dir.Path() / "nobody").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    m_answer = QString::fromStdString(fifo);
    std::promise<void> answered;
    Rescue rescue(fifo, answered.get_future());
    Record()->trigger();
    answered.set_value();
    EXPECT_FALSE(rescue.Rescued()) << "the window waited for a reader";
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, QString::fromUtf8("Recording not started (未开始记录): ") + m_answer +
                                   QStringLiteral(": no program is reading the FIFO"));
    EXPECT_FALSE(Record()->isChecked());
    EXPECT_FALSE(m_dlg->Tools()->Session().Recording());
}

TEST_F(RecordSessionDialogTest, WhileARecordingRunsTheWindowShowsItAndTheTitleStays) {
    m_answer = QString::fromStdString((m_dir.Path() / "session.txt").string());
    const QString title = m_dlg->windowTitle();
    Record()->trigger();
    ASSERT_TRUE(m_dlg->Tools()->Session().Recording());
    QLabel* mark = Mark();
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->accessibleName(), QString::fromUtf8("Recording (记录中)"));
    EXPECT_TRUE(mark->accessibleDescription().endsWith(m_answer)) << mark->accessibleDescription().toStdString();
    EXPECT_EQ(m_dlg->windowTitle(), title);
    EXPECT_EQ(title, QStringLiteral("Brintel Quaymate"));
    // Within the form, clear of its controls.
    EXPECT_TRUE(m_dlg->rect().contains(mark->geometry()));
    for (const QWidget* other : m_dlg->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == mark || !other->isVisible() || other->objectName() == QStringLiteral("IDC_STATIC")) continue;
        EXPECT_FALSE(other->geometry().intersects(mark->geometry())) << other->objectName().toStdString();
    }

    Record()->trigger();
    EXPECT_FALSE(m_dlg->Tools()->Session().Recording());
    EXPECT_FALSE(mark->isVisible());
}

}  // namespace
