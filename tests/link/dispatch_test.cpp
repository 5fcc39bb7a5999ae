/*
 * Checks the two steps that turn received bytes into updates of a device record. LineAssembler
 * joins chunks of any size into lines and hands each finished line to a callback; DispatchLine
 * then takes one line, picks a parser by its header, and tells the host which kind of reply came
 * in. The two are tested apart, but share one convention: the carriage return stays on the line,
 * so dispatch has to accept lines with and without it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recording_host.h"
#include "link/line_assembler.h"
#include "support/device_config_printer.h"

namespace {

using Events = std::vector<std::string>;

struct DispatchCase {
    const char* label;
    std::string line;
    // Expected reply kinds; empty means the line is traced but no reply is reported.
    Events events;
};

TEST(DispatchLine, HeaderPicksTheParserAndTheReplyKind) {
    // The field after R or Q decides the kind, and one that is not recognised falls back to "mid".
    // That is why "$PAMC,SSD,R" gives "mid" and not "ssd".
    const DispatchCase cases[] = {
        {"MID", "$PAMC,R,MID,123456789,000002579*1D\r", {"mid"}},
        {"NET", "$PAMC,R,NET,7,*00", {"net"}},
        {"DBG", "$PAMC,R,DBG,030,1,,,,,,*00", {"dbg"}},
        {"MOD", "$PAMC,R,MOD,0,*00", {"mod"}},
        {"VER", "$PAMC,R,VER,VMSIM010140,*00", {"ver"}},
        {"SRT", "$PAMC,R,SRT,970012345,*36", {"srt"}},
        {"unknown type reports MMSI and IMO", "$PAMC,R,XYZ,1,2*00", {"mid"}},
        {"a query is reported by its type", "$PAMC,Q,NET,5,*00", {"net"}},
        {"SSD", "$AISSD,BX123,SEA STAR,010,020,03,04,0,AI*00\r", {"ssd"}},
        {"SSD whatever the first three characters", "XYZSSD,A,B,1,2,3,4", {"ssd"}},
        {"VSD", "$AIVSD,30,,63,,,0,0,0,*00\r", {"vsd"}},
        {"$PAMC without a comma", "$PAMCX,R,MID,1,2*00", {}},
        {"$PAMC alone is too short", "$PAMC", {}},
        {"a $PAMC line is never taken as SSD", "$PAMC,SSD,R", {"mid"}},
        {"other sentences", "$GPGGA,123519,4807.038,N*47", {}},
        {"the unit's own traffic", "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*23", {}},
        {"empty line", "", {}},
        {"short line", "$AISS", {}},
        {"lower case does not match", "$aissd,A,B", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new host for each case, so events and lines of an earlier case cannot leak in.
        RecordingHost host;
        DispatchLine(host, c.line);
        EXPECT_EQ(host.Events(), c.events);
        EXPECT_EQ(host.Lines(), std::vector<std::string>{c.line}) << "every line is offered for tracing";
    }
}

TEST(DispatchLine, ParsedValuesReachTheRecord) {
    RecordingHost host;
    DispatchLine(host, "$PAMC,R,MID,412000001,009123456*00\r");
    DispatchLine(host, "$AIVSD,300,5.2,12,SHANGHAI,123000,24,12,5,*00\r");
    const DeviceConfig d = host.DeviceSnapshot();
    // Must stop the test on failure, since the next check indexes the second reply.
    ASSERT_EQ(host.Replies().size(), 2u);
    EXPECT_EQ(host.Replies()[1].second, d) << "the host is told the record as the parser left it";
    EXPECT_EQ(d.mmsi, 412000001u);
    EXPECT_EQ(d.imo, 9123456u);
    // 300 does not fit in eight bits: 300 - 256 = 44, so the value wraps and is not clamped to
    // 255.
    EXPECT_EQ(d.shipType, 44);
    EXPECT_STREQ(d.destination, "SHANGHAI");
}

// Feeds the chunks in turn and collects the lines in order.
std::vector<std::string> Lines(std::initializer_list<std::string> chunks) {
    // One assembler for all chunks, so an unfinished line carries over to the next Feed.
    LineAssembler assembler;
    std::vector<std::string> lines;
    for (const std::string& chunk : chunks) {
        assembler.Feed(reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(),
                       [&](std::string_view line) { lines.emplace_back(line); });
    }
    return lines;
}

TEST(LineAssembler, CutsAtLineFeedsAndKeepsCarriageReturns) {
    EXPECT_EQ(Lines({"$A,1*00\r\n$B,2*00\r\n$C,3*00\r\n"}),
              (std::vector<std::string>{"$A,1*00\r", "$B,2*00\r", "$C,3*00\r"}));
    EXPECT_EQ(Lines({"\n\n"}), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(Lines({"no line feed yet"}), std::vector<std::string>{});
}

TEST(LineAssembler, CompletesALineCutByTheEndOfARead) {
    EXPECT_EQ(Lines({"$AIVSD,30,,6", "3,,,0,0,0,*5D\r\n$PAMC"}),
              (std::vector<std::string>{"$AIVSD,30,,63,,,0,0,0,*5D\r"}));
    // An empty read neither ends nor discards the line being built.
    EXPECT_EQ(Lines({"$A", "", "B", "\n"}), std::vector<std::string>{"$AB"});
}

TEST(LineAssembler, NulEndsTheLineAndOverlongLinesAreDroppedWhole) {
    // The length 13 is explicit because a plain literal would stop at the NUL. What follows the
    // NUL, up to the line feed, is discarded.
    EXPECT_EQ(Lines({std::string("$AB\0junk\n$CD\n", 13)}), (std::vector<std::string>{"$AB", "$CD"}));

    const std::string longest(LineAssembler::kMaxLine, 'x');
    EXPECT_EQ(Lines({longest + "\n"}), std::vector<std::string>{longest});
    // One byte over the limit, arriving in a later chunk, also discards the part already held; the
    // next line is unaffected.
    EXPECT_EQ(Lines({longest, "y\n$OK\n"}), std::vector<std::string>{"$OK"});
    EXPECT_EQ(Lines({std::string(3000, 'z') + "\n$AFTER\n"}), std::vector<std::string>{"$AFTER"});
}

}  // namespace
