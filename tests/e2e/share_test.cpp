// Share in the real dialog: off until connected, the unit's own traffic to a chart plotter's TCP
// connection while on (and receiving kept on between cycles), an address in use said in a box
// with Share left off, and off again on disconnect.
#include <QPushButton>

#include <sys/socket.h>

#include <string>

#include "e2e_fixture.h"
#include "support/loopback.h"
#include "tools/dialog_tools.h"

namespace {

using namespace std::chrono_literals;

class ShareTest : public EndToEndTest {
protected:
    void SetUp() override {
        StartDialog({.trafficRate = 20, .trafficSeed = 5, .ownReportPeriod = 500ms}, static_cast<uint32_t>(SimFault::kBusy));
        m_port = FreeLoopbackPort();
        setenv("VELMOR_SHARE", ("127.0.0.1:" + std::to_string(m_port)).c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VELMOR_SHARE");
        EndToEndTest::TearDown();
    }
    QPushButton* ShareButton() const { return m_dlg->Tools()->Button(Tool::kShare); }

    // A plotter's connection to the share: what it has read until `until` came (or a generous
    // limit passed), with the event loop running.
    std::string ReadFromShare(int fd, const std::string& until) {
        std::string got;
        [[maybe_unused]] const bool found = QTest::qWaitFor(
            [&] {
                char buf[4096];
                const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) got.append(buf, static_cast<size_t>(n));
                return got.find(until) != std::string::npos;
            },
            20000);
        return got;
    }

    uint16_t m_port = 0;
};

TEST_F(ShareTest, SharesTheUnitsTrafficOnlyWhileConnected) {
    EXPECT_FALSE(ShareButton()->isEnabled()) << "nothing to share before Connect";
    Connect();
    ASSERT_TRUE(ShareButton()->isEnabled());
    ShareButton()->click();
    ASSERT_TRUE(ShareButton()->isChecked());
    ASSERT_TRUE(m_dlg->Tools()->Share().Running());
    const Socket connection = ConnectToLoopback(m_port);
    ASSERT_TRUE(connection.valid());
    const int plotter = connection.get();
    // The unit's own reports arrive whole, each ended with CR LF, though no Read is under way.
    const std::string got = ReadFromShare(plotter, "!AIVDO");
    const size_t own = got.find("!AIVDO");
    ASSERT_NE(own, std::string::npos) << got;
    const size_t end = got.find('\n', own);
    ASSERT_NE(end, std::string::npos) << "a whole line";
    EXPECT_EQ(got[end - 1], '\r');
    // What the plotter sends never reaches the unit.
    const size_t before = m_unit->ReceivedLines().size();
    const std::string noise = "$ECAIQ,VSD*00\r\n";
    ASSERT_EQ(::send(plotter, noise.data(), noise.size(), MSG_NOSIGNAL), static_cast<ssize_t>(noise.size()));
    ReadFromShare(plotter, "!AIVDM");
    EXPECT_EQ(m_unit->ReceivedLines().size(), before);

    Click(IDC_CONNECT);  // disconnect
    EXPECT_FALSE(ShareButton()->isChecked());
    EXPECT_FALSE(ShareButton()->isEnabled());
    EXPECT_FALSE(m_dlg->Tools()->Share().Running());
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().text.toStdString();
}

TEST_F(ShareTest, AnAddressInUseIsSaidAndShareStaysOff) {
    {
        const Socket taken(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in address = LoopbackAddress(m_port);
        ASSERT_EQ(::bind(taken.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(taken.get(), 1), 0);
        Connect();
        ShareButton()->click();
    }
    ASSERT_EQ(m_boxes.size(), 1u) << m_boxes.back().text.toStdString();
    EXPECT_TRUE(m_boxes[0].text.contains(QStringLiteral("already in use"))) << m_boxes[0].text.toStdString();
    EXPECT_FALSE(ShareButton()->isChecked());
    EXPECT_FALSE(m_dlg->Tools()->Share().Running());
}

}  // namespace
