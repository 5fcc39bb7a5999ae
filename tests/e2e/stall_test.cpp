// A line that takes no output: its output is stopped (tcflow TCOOFF through a descriptor of the
// test's own), as a unit that holds off the line does, and nothing on our side undoes that. A
// Read or a Write ends within its cycle's time-out with that cycle's own time-out box, and the
// dialog goes on. (Filling the pty's buffers instead is not dependable: after the flush that ends
// a stalled send, the kernel may hand small writes buffers it keeps aside, past its limit.)
#include <termios.h>

#include "e2e_fixture.h"
#include "sim/pty_pair.h"

namespace {

class StallTest : public EndToEndTest {
protected:
    // COM1 is a pseudo-terminal whose other end nobody reads.
    void ConnectToAQuietLine() {
        ASSERT_TRUE(m_pty.Open());
        setenv("VELMOR_COM1", m_pty.TerminalPath().c_str(), 1);
        Connect();
    }
    void StopTheLine() { ASSERT_EQ(::tcflow(m_pty.Terminal(), TCOOFF), 0); }

    PtyPair m_pty;
};

TEST_F(StallTest, EachCycleEndsWithItsOwnTimeoutBox) {
    struct Case {
        int button;
        const QString& box;
    };
    const Case cases[] = {
        {IDC_READ, kReadTimeoutBox},
        {IDC_WRITE, kWriteTimeoutBox},
    };
    ConnectToAQuietLine();
    StopTheLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        const size_t before = m_boxes.size();
        const auto start = Clock::now();
        Click(c.button);
        ASSERT_TRUE(WaitForBoxes(before + 1));
        EXPECT_EQ(LastBox(), c.box);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2000)) << "it gave the line the cycle's time-out";
        EXPECT_TRUE(NothingMoreComes()) << "no timer goes on to add a second box";
    }
}

}  // namespace
