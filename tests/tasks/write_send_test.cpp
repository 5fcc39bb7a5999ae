// The sending of a Write's seven sentences, over a real pseudo-terminal: what reaches the unit's
// end, in what order, what ends the sending early, and when the snapshot is taken.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "protocol/sentences.h"
#include "protocol/writable_fields.h"
#include "sim/pty_pair.h"
#include "support/device_config_printer.h"
#include "support/stalled_line.h"
#include "tasks/write_send.h"

namespace {

using namespace std::chrono_literals;

class QuietHost : public ReceiveHost {
public:
    ~QuietHost() override { Shutdown(); }
    void OnReply(ReplyKind, const DeviceConfig&) override {}
};

class WriteSendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pty.Open()) << "no pseudo-terminal on this machine";
        auto port = std::make_unique<CxSerialPort>(m_pty.TerminalPath());
        ASSERT_TRUE(port->Open());
        port->Setup(nullptr);
        m_host.AttachPort(port.release());
        m_record.mmsi = 412345678;
        m_record.groupId = 123;
        Writable(kFieldName).setText(m_record, "SEA STAR");
    }

    // What the unit's end has received, waiting up to a generous bound for `bytes` of it.
    std::string Received(size_t bytes) {
        std::string got;
        const auto giveUp = std::chrono::steady_clock::now() + 10s;
        while (got.size() < bytes && std::chrono::steady_clock::now() < giveUp) {
            pollfd p{m_pty.Controller(), POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[512];
            const ssize_t n = ::read(m_pty.Controller(), buf, sizeof buf);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }

    static std::string Sentences(const DeviceConfig& d, size_t count) {
        std::string all;
        for (size_t i = 0; i < count; ++i) {
            SentenceBuffer buf;
            kConfigBuilders[i](d, buf);
            all += buf;
        }
        return all;
    }

    PtyPair m_pty;
    QuietHost m_host;
    DeviceConfig m_record;
    std::vector<DeviceConfig> m_remembered;
    WriteSendSteps Remembering(std::function<bool(SendOutcome)> after = {}) {
        return {std::move(after), [this](const DeviceConfig& d) { m_remembered.push_back(d); }};
    }
};

TEST_F(WriteSendTest, SendsTheSevenInOrderThenRemembers) {
    const WriteSend send = SendWriteSentences(m_host, m_record, std::chrono::steady_clock::now() + 10s, Remembering());
    EXPECT_EQ(send.sent, kConfigBuilders.size());
    EXPECT_EQ(send.ended, SendOutcome::kSent);
    const std::string all = Sentences(m_record, kConfigBuilders.size());
    EXPECT_EQ(Received(all.size()), all);
    ASSERT_EQ(m_remembered.size(), 1u);
    EXPECT_EQ(m_remembered[0], m_record);
}

// The front end's check ends the sending after the sentence it was asked about, which is not
// counted; the snapshot is still taken, once.
TEST_F(WriteSendTest, TheFrontEndsCheckEndsItAfterASentence) {
    int asked = 0;
    const WriteSend send = SendWriteSentences(m_host, m_record, std::chrono::steady_clock::now() + 10s,
                                              Remembering([&](SendOutcome outcome) {
                                                  EXPECT_EQ(outcome, SendOutcome::kSent);
                                                  return ++asked < 3;
                                              }));
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(send.sent, 2u);
    EXPECT_EQ(send.ended, SendOutcome::kSent);
    // A line sent after it marks the end of what the sending wrote.
    ASSERT_EQ(m_host.SendSentence("$END\n", std::chrono::steady_clock::now() + 10s), SendOutcome::kSent);
    const std::string three = Sentences(m_record, 3) + "$END\n";
    EXPECT_EQ(Received(three.size()), three) << "nothing after the third";
    EXPECT_EQ(m_remembered.size(), 1u);
}

// A line that takes nothing: the first sentence stalls by the deadline, nothing more is tried,
// and the snapshot is taken all the same (the unit may hold part of what was sent).
TEST_F(WriteSendTest, AStallEndsItAndTheSnapshotIsStillTaken) {
    FillTerminalOutput(m_pty);
    int asked = 0;
    const auto start = std::chrono::steady_clock::now();
    const WriteSend send = SendWriteSentences(m_host, m_record, start + 300ms, Remembering([&](SendOutcome) {
                                                  ++asked;
                                                  return true;
                                              }));
    EXPECT_EQ(send.ended, SendOutcome::kStalled);
    EXPECT_EQ(send.sent, 0u);
    EXPECT_EQ(asked, 0) << "a stalled sentence ends it before the front end's check";
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    ASSERT_EQ(m_remembered.size(), 1u);
    EXPECT_EQ(m_remembered[0], m_record);
}

}  // namespace
