// velmor-cli sends back only what the unit said in full, and confirms only what the read-back's
// own replies carried: units whose replies come damaged, or not at all.
#include <gtest/gtest.h>


#include "support/output_lines.h"
#include "support/unit_fixture.h"

namespace {

using namespace std::chrono_literals;

// A reply that did not arrive whole stops the write before anything is sent, unless the user set
// every field that reply carries.
TEST(CliUnitWordTest, AWriteSendsNothingBackThatTheUnitDidNotSayInFull) {
    const struct {
        const char* label;
        SimFault fault;
        const char* missing;
    } cases[] = {
        {"a stray byte before the MID reply", SimFault::kStrayByte, "no MID reply (mmsi, imo)"},
        {"a wrong checksum on the SSD reply", SimFault::kBadChecksum,
         "the SSD reply arrived damaged (dimA, dimB, dimC, dimD, name, callSign)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SimUnit unit;
        unit.SetFault(c.fault);
        ASSERT_TRUE(unit.Start()) << unit.LastError();
        const DeviceConfig before = unit.Config();

        const CliRun run = RunCli({"write", "--port", unit.TerminalPath(), "--set", "groupId=5"});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(Has(run.err, "nothing was sent")) << run.err;
        EXPECT_TRUE(Has(run.err, c.missing)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(unit.ReceivedBytes(), CliUnitTest::QueryBurst()) << "no configuration sentence";
        EXPECT_EQ(unit.Config(), before);
    }
}

TEST_F(CliUnitTest, FieldsTheUserSetsNeedNoReplyButTheReadBackMustStillConfirmThem) {
    m_unit.SetFault(SimFault::kStrayByte);  // every MID reply, the read-back's too
    const CliRun run = RunCli({"write", "--port", Port(), "--json", "--set", "mmsi=123456789", "--set", "imo=0"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(m_unit.Config().mmsi, 123456789u) << "the write went out";
    const Json got = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(got.is_object()) << run.out;
    EXPECT_EQ(got.value("result", ""), "unconfirmed");
    EXPECT_EQ(got.value("fields", Json()), (Json{"mmsi", "imo"}));
    EXPECT_TRUE(Has(run.err, "did not confirm mmsi, imo")) << run.err;
    EXPECT_TRUE(Has(run.err, "no MID reply")) << run.err;
}

// A unit that takes the configuration in and then answers the VSD query alone: the record still
// holds what was written, so before, every field "compared equal".
TEST_F(CliUnitTest, AReadBackThatDoesNotAnswerConfirmsNothing) {
    m_unit.SetFault(SimFault::kIgnoreConfig);
    m_unit.SetFault(SimFault::kMuteAfterConfig);
    const CliRun run = RunCli({"write", "--port", Port(), "--json", "--set", "name=NEVER TOLD"});
    EXPECT_EQ(run.status, 3) << run.err;
    const Json got = Json::parse(run.out, nullptr, false);
    ASSERT_TRUE(got.is_object()) << run.out;
    EXPECT_EQ(got.value("result", ""), "unconfirmed");
    EXPECT_EQ(got.value("fields", Json()), (Json{"mmsi", "imo", "dimA", "dimB", "dimC", "dimD", "txSwitch",
                                                 "tdmaMode", "groupId", "sartNumber", "name", "callSign"}))
        << "only the ship type came back, in the VSD reply";
    EXPECT_STRNE(m_unit.Config().name, "NEVER TOLD");
}

TEST_F(CliUnitTest, ReadNamesWhatDidNotArriveWholeAndCompleteMakesItAFailure) {
    m_unit.SetFault(SimFault::kBadChecksum);
    const CliRun read = RunCli({"read", "--port", Port(), "--json"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(Json::parse(read.out, nullptr, false).is_object()) << "the record is printed as the replies left it";
    EXPECT_TRUE(Has(read.err, "warning: the SSD reply arrived damaged (dimA, dimB, dimC, dimD, name, callSign)"))
        << read.err;

    const CliRun complete = RunCli({"read", "--port", Port(), "--complete"});
    EXPECT_EQ(complete.status, 2) << complete.err;
    EXPECT_TRUE(Has(complete.err, "SSD reply arrived damaged")) << complete.err;

    m_unit.SetFault(SimFault::kBadChecksum, false);
    const CliRun clean = RunCli({"read", "--port", Port(), "--complete"});
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_FALSE(Has(clean.err, "warning")) << clean.err;
}

// A unit may report a value beyond the tool's bounds; read --json keeps it as reported. Writing
// that file back says so, and a --set of the field lets the rest of the file go through.
TEST_F(CliUnitTest, AValueTheUnitReportedOutOfBoundsIsNamedAsSuch) {
    DeviceConfig unit = DefaultSimConfig();
    unit.dimA = 600;
    m_unit.SetConfig(unit);
    const CliRun read = RunCli({"read", "--port", Port(), "--json"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_TRUE(Has(read.err, "warning: the unit reported dimA 600, beyond its bound 511")) << read.err;
    const std::string file = WriteFile("unit.json", read.out);

    const CliRun refused = RunCli({"write", "--port", Port(), "--from", file});
    EXPECT_EQ(refused.status, 65) << refused.err;
    EXPECT_TRUE(Has(refused.err, "dimA: 600 is out of bounds")) << refused.err;
    EXPECT_TRUE(Has(refused.err, "the unit reported it: give dimA with --set")) << refused.err;

    const CliRun written = RunCli({"write", "--port", Port(), "--from", file, "--set", "dimA=100"});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(m_unit.Config().dimA, 100);
}

// The receive side used to stop listening after eleven empty reads (about 1.3 s), whatever
// --timeout-ms said: a unit slow to start answering was never heard.
TEST(CliTimeoutTest, ASlowUnitIsHeardForAsLongAsTheTimeOut) {
    SimUnit unit(SimOptions{.slowDelay = 1600ms});
    unit.SetFault(SimFault::kSlow);
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    const CliRun run = RunCli({"read", "--port", unit.TerminalPath(), "--timeout-ms", "60000"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.out, "mmsi: ")) << run.out;
}

}  // namespace
