// Record session's writer against a disk that does not keep up: a pipe nobody reads yet. The
// adding side never waits; what the queue cannot hold is counted as lost, said in the file where
// it was lost, and reported at the end; every line is either written or counted.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "support/scratch_dir.h"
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
    for (size_t i = 0; i < total; ++i) recording.Add(TrafficFileKind::kReceived, "!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0*2C");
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

}  // namespace
