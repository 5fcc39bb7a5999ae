/*
 * Runs a serial port's reads and writes against a pseudo-terminal and checks both the bytes
 * delivered and the time taken. Tests take an open, configured port from the fixture, then feed or
 * drain the controller end. A call that has to be observed while it blocks runs through
 * std::async, and the test acts on it from outside. A positive time-out stays in the port and
 * carries over to later calls in both directions, so the order of calls within a test matters.
 */
#include <future>
#include <thread>
#include <vector>

#include "pty_port_fixture.h"

namespace {

using namespace std::chrono_literals;

// Lower bounds are exact (a window never closes early); upper bounds only catch a wait that
// ignored its time-out, so a loaded machine cannot make them fail.
constexpr auto kGenerous = 2500ms;

TEST_F(PtyPortTest, ASilentReadReturnsNothingWhenItsWindowCloses) {
    auto port = OpenAndSetUp();
    uint8_t buf[2048];
    const auto start = Clock::now();
    EXPECT_EQ(port->Read(buf, sizeof buf, 100), 0);
    EXPECT_GE(Since(start), 100ms);
    EXPECT_LT(Since(start), kGenerous);
}

TEST_F(PtyPortTest, AReadGathersEverythingThatArrivesInItsWindow) {
    auto port = OpenAndSetUp();
    uint8_t buf[2048];

    // Fifty bytes are far below the 2048 asked for, so the window alone can end this read.
    UnitSends(std::string(50, 'a'));  // early in the window: the read still waits it out
    auto start = Clock::now();
    EXPECT_EQ(port->Read(buf, sizeof buf, 100), 50);
    EXPECT_GE(Since(start), 100ms);

    // Two bursts with a gap: the first does not end the read.
    std::thread unit([&] {
        UnitSends(std::string(25, 'b'));
        std::this_thread::sleep_for(50ms);
        UnitSends(std::string(25, 'c'));
    });
    start = Clock::now();
    const int32_t n = port->Read(buf, sizeof buf, 1000);
    // Taken before the join, so waiting for the sender thread cannot lengthen the measured time.
    const auto took = Since(start);
    unit.join();
    EXPECT_EQ(n, 50);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 50), std::string(25, 'b') + std::string(25, 'c'));
    EXPECT_GE(took, 1000ms);
}

TEST_F(PtyPortTest, AReadReturnsAsSoonAsItHasItsSize) {
    auto port = OpenAndSetUp();
    UnitSends("0123456789" + std::string(40, 'x'));
    uint8_t buf[2048];
    const auto start = Clock::now();
    // The 10 s window is four times kGenerous, so ending below that bound shows that the size
    // ended the read. Of the 50 bytes sent, 10 are taken and 40 stay queued.
    EXPECT_EQ(port->Read(buf, 10, 10000), 10);
    EXPECT_LT(Since(start), kGenerous) << "ten bytes were there: no need to wait the window out";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 10), "0123456789");
    EXPECT_EQ(port->Read(buf, sizeof buf, 100), 40) << "the rest waits for the next read";
}

TEST_F(PtyPortTest, RightAfterSetupAReadWaitsForAllItsBytes) {
    auto port = OpenAndSetUp();
    uint8_t buf[10];
    // A time-out of -1 keeps what is in force, and right after Setup that is no limit.
    // std::launch::async is needed: a deferred task would not start before get(), and wait_for
    // would report deferred instead of timeout.
    auto reading = std::async(std::launch::async, [&] { return port->Read(buf, sizeof buf, -1); });
    EXPECT_EQ(reading.wait_for(300ms), std::future_status::timeout) << "no time-out is in force yet";
    UnitSends("abcde");
    EXPECT_EQ(reading.wait_for(200ms), std::future_status::timeout) << "half is not enough";
    UnitSends("fghij");
    EXPECT_EQ(reading.get(), 10);
}

TEST_F(PtyPortTest, APositiveTimeOutStaysInForceForBothDirections) {
    auto port = OpenAndSetUp();
    uint8_t buf[16];

    EXPECT_EQ(port->Write(buf, 1, 150), 1);  // a write's time-out governs later reads
    auto start = Clock::now();
    EXPECT_EQ(port->Read(buf, sizeof buf, -1), 0);
    EXPECT_GE(Since(start), 150ms);
    EXPECT_LT(Since(start), kGenerous);

    // Calls that do nothing change nothing: not a null buffer, not a zero time-out.
    EXPECT_EQ(port->Read(nullptr, sizeof buf, 9000), 0);
    EXPECT_EQ(port->Write(nullptr, sizeof buf, 9000), 0);
    // Had either 9000 been stored, this read would outlast kGenerous. A time-out of 0 neither
    // polls nor replaces the 150 ms left by the one-byte write.
    start = Clock::now();
    EXPECT_EQ(port->Read(buf, sizeof buf, 0), 0);
    EXPECT_GE(Since(start), 150ms);
    EXPECT_LT(Since(start), kGenerous);

    // Nobody drains the line: the write stops when the read's time-out runs out, and counts
    // as done.
    EXPECT_EQ(port->Read(buf, sizeof buf, 100), 0);
    // 4 << 20 is 4,194,304 bytes, far more than a pseudo-terminal buffers, so the write has to
    // block and run into the 100 ms.
    const std::vector<uint8_t> big(4 << 20, 'w');
    start = Clock::now();
    EXPECT_EQ(port->Write(big.data(), static_cast<uint32_t>(big.size()), -1), 1);
    EXPECT_GE(Since(start), 100ms);
    EXPECT_LT(Since(start), kGenerous);
}

TEST_F(PtyPortTest, RightAfterSetupAWriteWaitsUntilEverythingIsSent) {
    auto port = OpenAndSetUp();
    const std::vector<uint8_t> big(1 << 20, 'w');
    auto writing =
        std::async(std::launch::async, [&] { return port->Write(big.data(), static_cast<uint32_t>(big.size()), -1); });
    EXPECT_EQ(writing.wait_for(300ms), std::future_status::timeout) << "the line holds far less than a megabyte";
    // Draining the controller end is what lets the writer finish; without it get() would block for
    // good.
    EXPECT_EQ(UnitReceives(big.size(), 20000).size(), big.size());
    EXPECT_EQ(writing.get(), 1);
}

TEST_F(PtyPortTest, AWriteGoesOutWhileAnotherThreadIsBlockedInARead) {
    auto port = OpenAndSetUp();
    uint8_t buf[2048];
    auto reading = std::async(std::launch::async, [&] { return port->Read(buf, sizeof buf, 4000); });
    const std::string query = "$ECAIQ,VSD*32\n";
    EXPECT_EQ(port->Write(reinterpret_cast<const uint8_t*>(query.data()), static_cast<uint32_t>(query.size()), -1), 1);
    EXPECT_EQ(UnitReceives(query.size()), query);
    EXPECT_EQ(reading.wait_for(0ms), std::future_status::timeout) << "the read is still in its window";
    UnitSends("reply\r\n");
    // Seven bytes do not fill the buffer, so this waits until the 4 s window closes.
    EXPECT_EQ(reading.get(), 7);
}

TEST_F(PtyPortTest, AVanishedDeviceFailsReadsAndWritesPromptly) {
    auto port = OpenAndSetUp();
    uint8_t buf[2048];
    UnitSends("$PAMC,R,M");
    // Waiting for 9 comes first because an empty queue also reads 0: without this step the wait
    // for 0 could pass before the bytes had arrived, and the hang-up would come too early.
    ASSERT_TRUE(QueuedInputIs(*port, 9, kGenerous));
    auto reading = std::async(std::launch::async, [&] { return port->Read(buf, sizeof buf, 20000); });
    ASSERT_TRUE(QueuedInputIs(*port, 0, kGenerous)) << "the read has the bytes";
    const auto start = Clock::now();
    m_pty.Close();  // both ends: what an unplugged adapter looks like
    EXPECT_EQ(reading.get(), 9) << "what came before the hang-up is still delivered";
    // Ten calls of 20 s each share the one clock started before the hang-up, so together they must
    // end within 2.5 s.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(port->Read(buf, sizeof buf, 20000), 0);
        EXPECT_EQ(port->Write(buf, 8, 20000), 0);
    }
    EXPECT_LT(Since(start), kGenerous) << "a gone device must not hold anyone for the time-out";
    port->Close();
}

// Giving a port back must not wait out the read in progress.
TEST_F(PtyPortTest, CancelEndsTheReadInProgressWithWhatItHas) {
    auto port = OpenAndSetUp();
    uint8_t buf[64];
    UnitSends("$PAMC");
    ASSERT_TRUE(QueuedInputIs(*port, 5, kGenerous));
    auto reading = std::async(std::launch::async, [&] { return port->Read(buf, sizeof buf, 20000); });
    ASSERT_TRUE(QueuedInputIs(*port, 0, kGenerous)) << "the read has the bytes";
    const auto start = Clock::now();
    port->CancelReads();
    EXPECT_EQ(reading.get(), 5) << "the bytes gathered so far are delivered";
    EXPECT_LT(Since(start), kGenerous) << "well before the read's 20 s";
    EXPECT_EQ(port->Read(buf, sizeof buf, 20000), 0) << "later reads end at once too, until the port opens again";
    EXPECT_LT(Since(start), kGenerous);
}

TEST_F(PtyPortTest, AClosedPortReadsAndWritesNothingAtOnce) {
    auto port = OpenAndSetUp();
    port->Close();
    uint8_t buf[8];
    const auto start = Clock::now();
    EXPECT_EQ(port->Read(buf, sizeof buf, 9000), 0);
    // A closed port answers 0, unlike a write that merely timed out, which returns 1.
    EXPECT_EQ(port->Write(buf, sizeof buf, 9000), 0);
    EXPECT_LT(Since(start), kGenerous);
}

}  // namespace
