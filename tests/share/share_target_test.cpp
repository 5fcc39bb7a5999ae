// --share's text: what each form means, what is refused and why, and which targets reach beyond
// this machine.
#include <gtest/gtest.h>

#include "share/share_target.h"

namespace {

// One accepted text and everything expected of it. The address is the one kept after parsing, so
// it can differ from what was typed.
struct Taken {
    const char* text;
    ShareKind kind;
    const char* address;
    uint16_t port;
    const char* shown;  // ShareTargetText
    bool beyond;        // warned of
};

TEST(ShareTarget, TakesEachFormAndNamesIt) {
    const Taken cases[] = {
        {"", ShareKind::kTcp, "127.0.0.1", 10110, "127.0.0.1:10110", false},
        {"2000", ShareKind::kTcp, "127.0.0.1", 2000, "127.0.0.1:2000", false},
        {"127.0.0.2:65535", ShareKind::kTcp, "127.0.0.2", 65535, "127.0.0.2:65535", false},
        {"localhost:1", ShareKind::kTcp, "127.0.0.1", 1, "127.0.0.1:1", false},
        {"[::1]:10110", ShareKind::kTcp, "::1", 10110, "[::1]:10110", false},
        {"[::ffff:127.0.0.1]:7", ShareKind::kTcp, "::ffff:127.0.0.1", 7, "[::ffff:127.0.0.1]:7", false},
        {"0.0.0.0:10110", ShareKind::kTcp, "0.0.0.0", 10110, "0.0.0.0:10110", true},
        {"[::]:10110", ShareKind::kTcp, "::", 10110, "[::]:10110", true},
        {"192.168.1.20:10110", ShareKind::kTcp, "192.168.1.20", 10110, "192.168.1.20:10110", true},
        {"udp://127.0.0.1:2947", ShareKind::kUdp, "127.0.0.1", 2947, "udp://127.0.0.1:2947", false},
        {"udp://192.168.1.255:10110", ShareKind::kUdp, "192.168.1.255", 10110, "udp://192.168.1.255:10110", true},
        {"udp://[fe80::1]:10110", ShareKind::kUdp, "fe80::1", 10110, "udp://[fe80::1]:10110", true},
    };
    for (const Taken& c : cases) {
        SCOPED_TRACE(c.text);
        const ShareTargetParse parsed = ParseShareTarget(c.text);
        ASSERT_TRUE(parsed.target) << parsed.problem;
        EXPECT_EQ(parsed.target->kind, c.kind);
        EXPECT_EQ(parsed.target->address, c.address);
        EXPECT_EQ(parsed.target->port, c.port);
        EXPECT_EQ(ShareTargetText(*parsed.target), c.shown);
        const std::string warning = ShareExposureWarning(*parsed.target);
        // A warning has to name the target in the same form as other messages do and say what goes
        // out; a loopback target must give no text at all.
        if (c.beyond) {
            EXPECT_NE(warning.find(c.shown), std::string::npos) << warning;
            EXPECT_NE(warning.find("identity and position"), std::string::npos) << warning;
        } else {
            EXPECT_EQ(warning, "");
        }
        // What a message names is taken back as the same target.
        const ShareTargetParse again = ParseShareTarget(ShareTargetText(*parsed.target));
        ASSERT_TRUE(again.target) << again.problem;
        EXPECT_EQ(again.target->address, parsed.target->address);
        EXPECT_EQ(again.target->port, parsed.target->port);
        EXPECT_EQ(again.target->kind, parsed.target->kind);
    }
}

TEST(ShareTarget, RefusesWithTheWordsOfWhatIsWrong) {
    // The port rows cover both ends and overflow: 65536 would wrap to 0 in 16 bits, and the twenty
    // nines do not fit in 64 bits. An IPv6 address needs brackets, since in ::1:10110 nothing
    // tells the port from the address.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "from 1 to 65535"},
        {"65536", "from 1 to 65535"},
        {"99999999999999999999", "from 1 to 65535"},
        {"127.0.0.1:", "from 1 to 65535"},
        {"127.0.0.1:-1", "from 1 to 65535"},
        {"127.0.0.1:+5", "from 1 to 65535"},
        {"port", "PORT or ADDR:PORT"},
        {"chart.example:10110", "is no IPv4 address"},
        {"1.2.3:10110", "is no IPv4 address"},
        {"::1:10110", "goes in brackets"},
        {"[::1]", "wants a port"},
        {"[::1:10110", "does not close"},
        {"[1.2.3.4]:10110", "is no IPv6 address"},
        {"udp://10110", "ADDR:PORT"},
        {"udp://", "ADDR:PORT"},
        {"tcp://127.0.0.1:10110", "is no way to share"},
        {"\x1b[2J:1", "\\x1B[2J"},  // what was typed cannot break the message
    };
    for (const auto& [text, words] : cases) {
        SCOPED_TRACE(text);
        const ShareTargetParse parsed = ParseShareTarget(text);
        EXPECT_FALSE(parsed.target);
        // Only a telling part of the message is compared, so its other wording may change freely.
        EXPECT_NE(parsed.problem.find(words), std::string::npos) << parsed.problem;
        // Holds for every row: typed control characters may appear only in escaped form.
        EXPECT_EQ(parsed.problem.find('\x1b'), std::string::npos);
    }
}

}  // namespace
