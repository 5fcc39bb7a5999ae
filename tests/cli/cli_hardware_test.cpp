// velmor-cli against a unit that talks like hardware: its own traffic on the same line, and half
// a sentence left behind after a burst.
#include <gtest/gtest.h>


#include "support/output_lines.h"
#include "support/cli_process.h"
#include "sim/sim_unit.h"

namespace {


TEST(CliHardwareTest, ReadAndWriteAreRightAmidTheUnitsOwnTraffic) {
    for (const int rate : {20, 60}) {
        SCOPED_TRACE(rate);
        SimUnit unit(SimOptions{.trafficRate = rate});
        unit.SetFault(SimFault::kBusy);
        ASSERT_TRUE(unit.Start()) << unit.LastError();

        const CliRun read = RunCli({"read", "--port", unit.TerminalPath(), "--json"});
        ASSERT_EQ(read.status, 0) << read.err;
        const Json got = Json::parse(read.out);
        EXPECT_EQ(got.value("mmsi", 0u), DefaultSimConfig().mmsi);
        EXPECT_EQ(got.value("name", ""), DefaultSimConfig().name);

        const CliRun write = RunCli({"write", "--port", unit.TerminalPath(), "--set", "name=BUSY HARBOUR", "--set", "groupId=77"});
        ASSERT_EQ(write.status, 0) << write.err;
        EXPECT_STREQ(unit.Config().name, "BUSY HARBOUR");
        EXPECT_EQ(unit.Config().groupId, 77u);
    }
}

// The unit keeps its transmit switch and leaves half a sentence after each burst: the refusal
// must still be reported, never taken for success.
TEST(CliHardwareTest, ARefusedFieldIsReportedAfterACutSentence) {
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        SimUnit unit;
        unit.SetFault(SimFault::kCut);
        unit.SetFault(SimFault::kRefuseTx);
        ASSERT_TRUE(unit.Start()) << unit.LastError();
        const unsigned other = unit.Config().txSwitch == 0 ? 1 : 0;
        const CliRun write = RunCli({"write", "--port", unit.TerminalPath(), "--json", "--set", "txSwitch=" + std::to_string(other)});
        EXPECT_EQ(write.status, 3) << write.err;
        EXPECT_NE(write.err.find("txSwitch"), std::string::npos) << write.err;
    }
}

}  // namespace
