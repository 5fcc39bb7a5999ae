// find on units that answer only part of the burst: still a unit, but only the values of replies
// that came whole are shown; the others are null and the missing replies are named.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>


#include "support/output_lines.h"
#include "support/cli_process.h"
#include "protocol/sentences.h"
#include "sim/sim_unit.h"

namespace {

using namespace std::chrono_literals;

// One configuration sentence, written straight to the terminal end: the unit counts as configured.
bool Configure(SimUnit& unit) {
    SentenceBuffer mid;
    BuildMidSentence(unit.Config(), mid);
    const int fd = ::open(unit.TerminalPath().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const size_t n = std::strlen(mid);
    const bool sent = ::write(fd, mid, n) == static_cast<ssize_t>(n);
    ::close(fd);
    return sent && unit.WaitForLines(1, 5s);
}

TEST(CliFindPartialTest, OnlyValuesFromWholeRepliesAreShownAndTheRestAreNamedMissing) {
    struct Case {
        const char* label;
        SimFault fault;
        bool configured;  // the fault takes hold once the unit has been configured
        Json values;      // mmsi, name, version as find shows them
        Json missing;
        const char* text;  // the text line's fourth column
    };
    const Case cases[] = {
        {"answers the VSD query alone", SimFault::kMuteAfterConfig, true,
         {{"mmsi", nullptr}, {"name", nullptr}, {"version", nullptr}},
         {"MID", "DBG", "MOD", "NET", "VER", "SRT", "SSD"},
         "answered in part (missing MID, DBG, MOD, NET, VER, SRT, SSD)"},
        {"SSD reply with a wrong checksum", SimFault::kBadChecksum, false,
         {{"mmsi", 412345678}, {"name", nullptr}, {"version", "0140"}},
         {"SSD"},
         "answered in part (missing SSD): mmsi 412345678, version 0140"},
        {"everything whole", SimFault{}, false,
         {{"mmsi", 412345678}, {"name", "SEA STAR"}, {"version", "0140"}},
         Json::array(),
         "mmsi 412345678, name SEA STAR, version 0140"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SimUnit unit;
        ASSERT_TRUE(unit.Start()) << unit.LastError();
        if (c.fault != SimFault{}) unit.SetFault(c.fault);
        if (c.configured) {
            ASSERT_TRUE(Configure(unit));
        }

        const CliRun json = RunCli({"find", "--json", "--timeout-ms", "2500", "--port", unit.TerminalPath()});
        ASSERT_EQ(json.status, 0) << json.err;
        const Json list = Json::parse(json.out, nullptr, false);
        ASSERT_TRUE(list.is_array() && list.size() == 1) << json.out;
        Json expected = {{"port", nullptr}, {"device", unit.TerminalPath()}, {"byId", nullptr}, {"status", "unit"}};
        expected.update(c.values);
        expected["missing"] = c.missing;
        EXPECT_EQ(list[0], expected);

        const CliRun text = RunCli({"find", "--timeout-ms", "2500", "--port", unit.TerminalPath()});
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.out, "-\t" + unit.TerminalPath() + "\tunit\t" + c.text + "\n");
    }
}

}  // namespace
