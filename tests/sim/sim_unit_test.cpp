/*
 * Checks the simulated unit without faults: it answers the query burst in order, stores
 * configuration sentences, keeps to the line rate and serves a device path given to it. Most tests
 * start a unit, open a ToolSide on its terminal path and exchange sentences. Replies are run
 * through the protocol parsers and the result is compared with the unit's own record, so builders,
 * parsers and unit have to agree. The last test takes the controller end of a pseudo-terminal
 * itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/parsers.h"
#include "link/timed_io.h"
#include "sim/pty_pair.h"
#include "sim/sim_unit.h"
#include "tool_side.h"
#include "support/device_config_printer.h"

namespace {

using namespace std::chrono_literals;

// Brings a query into the form ReceivedLines uses, without its line feed. The sentence must not be
// empty, as pop_back needs a character to remove.
std::string Unframed(std::string_view sentence) {
    std::string s(sentence);
    s.pop_back();  // "\n"
    return s;
}

// Reads the replies to the burst into an empty record, as the receive thread would.
DeviceConfig ParseReplies(const std::vector<std::string>& lines) {
    DeviceConfig read;
    for (const std::string& line : lines) {
        // PAMC replies go by their full prefix, the other two by the three letters after the
        // talker: in "$AISSD," positions 3 to 5 hold "SSD". A field that no reply fills keeps its
        // default and shows up when records are compared.
        if (line.starts_with("$PAMC,")) {
            ParsePamcReply(line, read);
        } else if (line.compare(3, 3, "SSD") == 0) {
            ParseSsd(line, read);
        } else if (line.compare(3, 3, "VSD") == 0) {
            ParseVsd(line, read);
        }
    }
    return read;
}

TEST(SimUnit, AnswersTheBurstInOrderAndEveryValueReadsBack) {
    SimUnit unit(Instant());
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    ToolSide tool(unit.TerminalPath());
    ASSERT_TRUE(tool.IsOpen());
    tool.SendBurst();
    const std::vector<std::string> lines = tool.Lines(8);
    ASSERT_EQ(lines.size(), 8u);

    const char* prefixes[] = {"$PAMC,R,DBG,030,", "$PAMC,R,MID,", "$PAMC,R,MOD,", "$PAMC,R,NET,",
                              "$PAMC,R,VER,",     "$PAMC,R,SRT,", "$AISSD,",      "$AIVSD,"};
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_TRUE(lines[i].starts_with(prefixes[i]));
        EXPECT_TRUE(FramedWithCrLf(lines[i]));
    }
    EXPECT_EQ(ParseReplies(lines), unit.Config()) << "every field of the record comes back through the parsers";

    ASSERT_TRUE(unit.WaitForLines(8, 1s));
    std::vector<std::string> sent;
    for (std::string_view q : kQueryBurst) sent.push_back(Unframed(q));
    EXPECT_EQ(unit.ReceivedLines(), sent);
    std::string bytes;
    for (std::string_view q : kQueryBurst) bytes += q;
    // The raw bytes keep the line feeds that ReceivedLines drops, so this also proves that nothing
    // extra came in between the queries.
    EXPECT_EQ(unit.ReceivedBytes(), bytes);
}

TEST(SimUnit, StoresWhatIsConfiguredAndReadsItBack) {
    SimUnit unit(Instant());
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    ToolSide tool(unit.TerminalPath());
    ASSERT_TRUE(tool.IsOpen());

    DeviceConfig wanted = unit.Config();
    wanted.mmsi = 123456789;
    wanted.imo = 0;
    SetText(wanted.callSign, "BY9");
    SetText(wanted.name, "\xba\xa3\xd0\xc7 7");  // code page 936 bytes pass as they are
    wanted.dimA = 100;
    wanted.dimD = 63;
    wanted.shipType = 70;
    wanted.txSwitch = 1;
    wanted.tdmaMode = 1;
    wanted.groupId = 7;
    wanted.sartNumber = 970000001;
    ASSERT_TRUE(tool.Send("$PAMC,C,MID,12345678,000000000*00\n"));  // bad checksum: ignored
    for (SentenceBuilder build : kConfigBuilders) {
        SentenceBuffer buf;
        build(wanted, buf);
        ASSERT_TRUE(tool.Send(buf));
    }
    ASSERT_TRUE(unit.WaitForLines(8, 5s));
    EXPECT_EQ(unit.Config(), wanted);

    // The record was checked directly above; this second look shows that the replies carry the new
    // values as well.
    tool.SendBurst();
    EXPECT_EQ(ParseReplies(tool.Lines(8)), wanted);
}

TEST(SimUnit, PacesItsRepliesAtTheLineRate) {
    SimUnit unit;  // paced by default
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    ToolSide tool(unit.TerminalPath());
    ASSERT_TRUE(tool.IsOpen());
    // Taken before the first query is sent, so the measured time cannot come out shorter than the
    // replies took.
    const auto start = std::chrono::steady_clock::now();
    tool.SendBurst();
    const std::vector<std::string> lines = tool.Lines(8);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(lines.size(), 8u);
    size_t bytes = 0;
    // Lines drops the line feed, which also took its time on the line, hence the extra one.
    for (const std::string& l : lines) bytes += l.size() + 1;
    // Ten bits a byte at 38400 baud; the last reply cannot have arrived sooner.
    EXPECT_GE(took, bytes * std::chrono::microseconds(260));
}

TEST(SimUnit, ServesADeviceItIsGiven) {
    // Declared before the unit, so it is destroyed after it and the terminal outlasts its user.
    PtyPair line;  // its terminal end stands in for a real serial device
    ASSERT_TRUE(line.Open());
    SimOptions options = Instant();
    options.devicePath = line.TerminalPath();
    SimUnit unit(options);
    ASSERT_TRUE(unit.Start()) << unit.LastError();
    EXPECT_EQ(unit.TerminalPath(), line.TerminalPath());
    const std::string_view query = kQueryBurst[3];
    ASSERT_EQ(WriteWithin(line.Controller(), reinterpret_cast<const uint8_t*>(query.data()), query.size(), 2000).bytes,
              query.size());
    const std::string expected = "$PAMC,R,NET,00123,*22\r\n";
    std::string got(expected.size(), '\0');
    // Cut to the count really read, so a short answer fails as a shorter text and not as one
    // padded with NUL bytes.
    got.resize(ReadWithin(line.Controller(), reinterpret_cast<uint8_t*>(got.data()), got.size(), 5000).bytes);
    EXPECT_EQ(got, expected);
}

}  // namespace
