/*
 * Checks what Setup does to a terminal's line settings and to the bytes already waiting in it. The
 * terminal is first put into a cooked, unsuitable state; then the port is set up and the result is
 * read back with tcgetattr or by passing bytes through both ends. Setup works on an open port, so
 * OpenPort comes first where a test needs something to happen between the two.
 */
#include <termios.h>

#include "pty_port_fixture.h"

namespace {

// With `withSettings` false, Setup gets a null pointer and `settings` is not used. `speed` is the
// termios constant expected on the line, `baudField` the plain number expected in the port.
struct SetupCase {
    const char* label;
    bool withSettings;
    SerialSettings settings;
    speed_t speed;
    int32_t baudField;
};

// Leaves the line as another program might: cooked, echoing, 7E2 at 1200 with flow control.
void Dirty(int fd) {
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    t.c_iflag |= ICRNL | INLCR | ISTRIP | IXON | IXOFF;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ECHO | ICANON | ISIG | IEXTEN;
    t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
    // 1200 is none of the rates expected later, so a speed that Setup failed to change shows up.
    cfsetispeed(&t, B1200);
    cfsetospeed(&t, B1200);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
}

TEST_F(PtyPortTest, SetupLeavesARaw8N1LineAtTheAskedRate) {
    const SetupCase cases[] = {
        {"no settings: the construction values", false, {}, B38400, 38400},
        {"mode 0 applies its rate with 8N1", true, {0, 9600}, B9600, 9600},
        {"any other mode is ignored", true, {1, 9600}, B38400, 38400},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Repeated for each case, since the raw line left by the case before would hide a setting
        // that Setup forgot. That case's port is destroyed at the end of its round, which frees
        // the device for this one.
        Dirty(m_pty.Terminal());
        auto port = OpenPort();
        EXPECT_EQ(port->Setup(c.withSettings ? &c.settings : nullptr), 1);
        EXPECT_EQ(port->BaudRate(), c.baudField);
        EXPECT_EQ(port->GetBaudRate(), 38400) << "the construction rate, whatever Setup applied";

        termios t{};
        ASSERT_EQ(tcgetattr(m_pty.Terminal(), &t), 0);  // the same terminal, seen from the unit's side
        EXPECT_EQ(cfgetispeed(&t), c.speed);
        EXPECT_EQ(cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t{CS8});
        EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u) << "no parity, one stop bit, no RTS/CTS";
        EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), tcflag_t{CREAD | CLOCAL});
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    }
}

TEST_F(PtyPortTest, BytesPassUnchangedBothWays) {
    Dirty(m_pty.Terminal());
    auto port = OpenAndSetUp();
    std::string every;
    // All 256 values include those a cooked line would change or act on, such as CR, LF, Ctrl-C,
    // XON and XOFF, and the ones above 127 that ISTRIP would cut to seven bits.
    for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
    UnitSends(every);
    uint8_t buf[512];
    ASSERT_EQ(port->Read(buf, 256, 2000), 256);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 256), every);
    ASSERT_EQ(port->Write(reinterpret_cast<const uint8_t*>(every.data()), 256, 2000), 1);
    EXPECT_EQ(UnitReceives(256), every) << "no echo, no CR/LF translation, no byte stripped";
}

TEST_F(PtyPortTest, SetupDiscardsWhatCameBeforeItEvenWhenItFails) {
    auto port = OpenPort();
    UnitSends("stale bytes from before\n");
    uint8_t buf[64];
    ASSERT_EQ(port->Setup(nullptr), 1);
    EXPECT_EQ(port->Read(buf, sizeof buf, 150), 0);

    UnitSends("more stale bytes\n");
    // Mode 0 asks for the rate to be applied, but 12345 has no termios speed constant, so Setup
    // returns 0.
    const SerialSettings unsupported{0, 12345};
    EXPECT_EQ(port->Setup(&unsupported), 0);
    EXPECT_EQ(port->Read(buf, sizeof buf, 150), 0) << "the flush runs whatever the result";
    termios t{};
    ASSERT_EQ(tcgetattr(m_pty.Terminal(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), speed_t{B38400}) << "a failed Setup leaves the line as it was";
}

}  // namespace
