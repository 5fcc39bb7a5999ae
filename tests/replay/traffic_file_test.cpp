// Traffic files: each form of line as a table, the recording's round trip over every byte value,
// saved logs as the panel and --trace really write them, and the reader's counts over a file with
// damaged lines, line ends of both kinds and a saved log that starts again at each connection.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "ais/ais_decoder.h"
#include "ais/ais_encoder.h"
#include "presentation/line_description.h"
#include "protocol/framing.h"
#include "replay/ais_message_json.h"
#include "replay/recording_format.h"
#include "replay/traffic_file.h"
#include "support/scratch_dir.h"

namespace {

using K = TrafficDirection;
using R = TrafficLineRead;

constexpr std::string_view kVdm = "!AIVDM,1,1,,A,13aG?P0P00PD;88MD5MTDww@2<0L,0*2C";

// One row of the table. Rows that expect anything but kLine give only the first three fields,
// because the loop compares the defaulted ones just for lines that were read.
struct Case {
    const char* what;
    std::string line;
    R read;
    K kind = K::kReceived;
    bool hasTime = false;
    int64_t ms = 0;
    std::string bytes = {};
};

TEST(TrafficFileTest, EachFormOfLineGivesItsTimeAndBytes) {
    const std::string vdm(kVdm);
    const Case cases[] = {
        {"recording, received", "845 R " + vdm, R::kLine, K::kReceived, true, 845, vdm},
        {"recording, sent, escaped bytes", "12 S $A\\x5Cb\\x0D\\xFF", R::kLine, K::kSent, true, 12, "$A\\b\r\xFF"},
        {"recording, note", "0 N Connected (\\xE5\\xB7\\xB2)", R::kLine, K::kNote, true, 0, "Connected (\xE5\xB7\xB2)"},
        {"recording, an escape cut short", "12 R !AIVDM\\x4", R::kDamaged},
        {"recording, a backslash alone", "12 R !AI\\VDM", R::kDamaged},
        {"saved log, meaning and note after the checksum",
         "     845 ms < ! $PAMC,R,MID,412345678,009123456*00  MID reply: MMSI 412345678, IMO 9123456 [bad checksum *00, "
         "expected *0C]",
         R::kLine, K::kReceived, true, 845, "$PAMC,R,MID,412345678,009123456*00"},
        {"saved log, a port named, sent, no checksum", "    1200 ms COM3 > ? $PAMC,Q,MID [no checksum]", R::kLine, K::kSent,
         true, 1200, "$PAMC,Q,MID"},
        {"saved log, a checksum that is no hex", "   7 ms < ! !AIVDM,1,1,,A,1,0*ZZ [bad checksum *ZZ, expected *11]",
         R::kLine, K::kReceived, true, 7, "!AIVDM,1,1,,A,1,0*ZZ"},
        {"saved log, a note", "       0 ms     Disconnected (未连接)", R::kLine, K::kNote, true, 0, "Disconnected (未连接)"},
        {"saved log, cut by the panel", "  5 ms <   " + vdm + " [longer than this; the rest not kept]", R::kDamaged},
        {"saved log, no direction", "  5 ms x y z", R::kDamaged},
        {"plain, no time", vdm, R::kLine, K::kReceived, false, 0, vdm},
        {"plain, CRLF", vdm + "\r", R::kLine, K::kReceived, false, 0, vdm},
        {"plain, Unix seconds with a fraction", "1702800000.25 " + vdm, R::kLine, K::kReceived, true, 1702800000250, vdm},
        {"plain, Unix ms and a comma", "1702800000250," + vdm, R::kLine, K::kReceived, true, 1702800000250, vdm},
        {"plain, ISO time", "2023-12-17T08:00:00.120Z " + vdm, R::kLine, K::kReceived, true, 1702800000120, vdm},
        {"plain, ISO time with an offset", "2023-12-17T16:00:00+08:00;" + vdm, R::kLine, K::kReceived, true,
         1702800000000, vdm},
        {"plain, bracketed time, a tab", "[2023-12-17 08:00:00]\t" + vdm, R::kLine, K::kReceived, true, 1702800000000,
         vdm},
        {"plain, a tag block's time", "\\s:r3669,c:1702800000*3A\\" + vdm, R::kLine, K::kReceived, true,
         1702800000000, vdm},
        {"plain, a time after the sentence", vdm + ",1702800000", R::kLine, K::kReceived, true, 1702800000000, vdm},
        {"plain, words before a sentence", "hello " + vdm, R::kSkipped},
        {"no sentence", "velmor says hello", R::kSkipped},
        {"too short for a sentence", "$GP", R::kSkipped},
        {"empty", "", R::kNothing},
        {"comment", "# velmor recording 1 started 2026-12-17T07:41:04.120Z", R::kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficFileLine out;
        ASSERT_EQ(ParseTrafficLine(c.line, out), c.read);
        if (c.read != R::kLine) continue;
        EXPECT_EQ(out.direction, c.kind);
        EXPECT_EQ(out.hasTime, c.hasTime);
        if (c.hasTime) {
            EXPECT_EQ(out.ms, c.ms);
        }
        EXPECT_EQ(out.bytes, c.bytes);
    }
}

TEST(TrafficFileTest, RecordingKeepsEveryByteValue) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // The second piece is text that merely looks like an escape: it must come back as four
    // characters, not as the letter A, which works only if the backslash itself is escaped. The
    // third checks that line ends inside the bytes survive a format that is itself split into
    // lines.
    const std::string pieces[] = {all, "\\x41", std::string(kVdm) + "\r\n", "\xB0\xA1 \\ \n"};
    for (const std::string& bytes : pieces) {
        // A fresh string for each piece, since the call adds to the end of what is there.
        std::string line;
        AppendRecordingLine(line, 1234, K::kReceived, bytes);
        // The test holds whether char is signed or not: a byte from 0x80 up is either negative and
        // below 0x20, or above 0x7E. A line end would fail too, so the appended text must not
        // bring its own.
        for (const char c : line) ASSERT_TRUE(c >= 0x20 && c <= 0x7E) << "a recording line is plain ASCII";
        TrafficFileLine out;
        ASSERT_EQ(ParseTrafficLine(line, out), R::kLine);
        EXPECT_EQ(out.bytes, bytes);
        EXPECT_EQ(out.ms, 1234);
    }
}

// Lines as the Traffic panel's Save log and --trace write them read back to the same bytes: code
// page 936 text, a backslash, controls, bytes that are no character.
TEST(TrafficFileTest, SavedLogLinesGiveBackTheirBytes) {
    const std::string lines[] = {
        std::string(kVdm),
        Framed("$AITXT,01,01,21,\xC4\xFA\xBA\xC3 \\x41 path C:\\dir"),
        Framed("$AISSD,BX\x01\x7F\xFF,SEA STAR,010,020,03,04,0,AI"),
        "$PAMC,R,MID,412345678,009123456",  // no checksum at all
        Framed("$PAMC,R,MID,412345678,009123456").substr(0, 32) + "*00",
    };
    for (const std::string& sentence : lines) {
        for (const TrafficDirection direction : {TrafficDirection::kReceived, TrafficDirection::kSent}) {
            for (const std::string_view port : {std::string_view(), std::string_view("COM3")}) {
                const std::string saved = FormatTraceLine(std::chrono::milliseconds(98765), direction,
                                                          DescribeLine(direction, sentence), port);
                SCOPED_TRACE(saved);
                TrafficFileLine out;
                ASSERT_EQ(ParseTrafficLine(saved, out), R::kLine);
                EXPECT_EQ(out.bytes, sentence);
                EXPECT_EQ(out.ms, 98765);
                EXPECT_EQ(out.direction, direction);
            }
        }
    }
}

// Binary mode keeps "\r\n" and "\n" as the test wrote them. The stream is a temporary that closes
// at the end of its statement, so the file is complete before the path is returned.
std::string WriteFile(const ScratchDir& dir, const std::string& name, const std::string& text) {
    const std::string path = (dir.Path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(TrafficFileTest, ReaderCountsWhatItSkipsAndGoesOnPastIt) {
    ScratchDir dir("velmor-replay");
    const std::string vdm(kVdm);
    const std::string text = "# velmor recording 1 started 2026-12-17T07:41:04.120Z\n"
                             "     500 ms     Connected (已连接): COM3 /dev/pts/4\r\n"
                             "     900 ms <   " + vdm + "\r\n"
                             "     901 ms < ?  [no checksum]\n"  // a bare line end the unit sent
                             "no sentence here\n" +
                             std::string(3 * TrafficFileReader::kMaxLineBytes, 'x') + "\n" +
                             "     100 ms >   $PAMC,Q,MID*2A\n"  // a new connection: the clock starts again
                             "     400 ms <   " + vdm + "\n"
                             "12 R !AIVDM\\x4\n" +
                             vdm;  // the last line without its line end
    TrafficFileReader reader;
    ASSERT_TRUE(reader.Open(WriteFile(dir, "mixed.txt", text)));
    std::vector<std::pair<K, int64_t>> got;
    TrafficFileLine line;
    while (reader.Next(line)) {
        got.emplace_back(line.direction, reader.PlayMs());
        if (line.direction == K::kReceived) {
            EXPECT_EQ(line.bytes, vdm);
        }
    }
    EXPECT_TRUE(reader.Problem().empty());
    const std::vector<std::pair<K, int64_t>> want = {
        {K::kNote, 0}, {K::kReceived, 400}, {K::kSent, 400}, {K::kReceived, 700}, {K::kReceived, 700}};
    EXPECT_EQ(got, want);
    const TrafficFileCounts& c = reader.Counts();
    EXPECT_EQ(c.lines, 10u);
    EXPECT_EQ(c.received, 3u);
    EXPECT_EQ(c.sent, 1u);
    EXPECT_EQ(c.notes, 1u);
    EXPECT_EQ(c.skipped, 1u);
    EXPECT_EQ(c.damaged, 2u);  // the long line and the broken escape
}

TEST(TrafficFileTest, WriterAndReaderAgreeLineForLine) {
    ScratchDir dir("velmor-replay");
    const std::string path = (dir.Path() / "session.txt").string();
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) lines.push_back(Framed("$AITXT,01,01," + std::to_string(i) + ",\n\r\\" + std::string(1, static_cast<char>(i))));
    {
        RecordingWriter writer;
        ASSERT_TRUE(writer.Open(path));
        for (size_t i = 0; i < lines.size(); ++i) ASSERT_TRUE(writer.Write(static_cast<int64_t>(i) * 10, i % 3 == 0 ? K::kSent : K::kReceived, lines[i]));
        ASSERT_TRUE(writer.Close());
    }
    TrafficFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    TrafficFileLine line;
    size_t i = 0;
    while (reader.Next(line)) {
        ASSERT_LT(i, lines.size());
        EXPECT_EQ(line.bytes, lines[i]);
        EXPECT_EQ(line.ms, static_cast<int64_t>(i) * 10);
        EXPECT_EQ(line.direction, i % 3 == 0 ? K::kSent : K::kReceived);
        ++i;
    }
    EXPECT_EQ(i, lines.size());
    EXPECT_EQ(reader.Counts().damaged + reader.Counts().skipped, 0u);

    TrafficFileReader missing;
    EXPECT_FALSE(missing.Open((dir.Path() / "none").string()));
    EXPECT_FALSE(missing.Problem().empty());
    RecordingWriter nowhere;
    EXPECT_FALSE(nowhere.Open((dir.Path() / "no" / "such" / "dir").string()));
    EXPECT_FALSE(nowhere.Problem().empty());
}

// A file whose clock starts again and again from the end of the range adds up past any clock: the
// play clock stays at its end instead of overflowing.
TEST(TrafficFileTest, APlayClockThatWouldOverflowStaysAtItsEnd) {
    ScratchDir dir("velmor-replay");
    std::string text;
    for (int i = 0; i < 12; ++i) text += "0 R " + std::string(kVdm) + "\n999999999999999999 R " + std::string(kVdm) + "\n";
    TrafficFileReader reader;
    ASSERT_TRUE(reader.Open(WriteFile(dir, "restarts.txt", text)));
    TrafficFileLine line;
    int64_t last = 0;
    while (reader.Next(line)) {
        EXPECT_GE(reader.PlayMs(), last);
        last = reader.PlayMs();
    }
    EXPECT_EQ(last, INT64_MAX);
}

// How many bytes this process has read so far.
uint64_t BytesReadByUs() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return 0;
}

// Inputs that never end a line, or never come: the cancel ends the reading, whatever it waits on,
// and a FIFO is still read once its writer comes.
TEST(TrafficFileTest, TheCancelEndsAReadingThatWouldNeverEnd) {
    ScratchDir dir("velmor-replay");
    const int cancel = ::eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(cancel, 0);
    const auto setCancel = [cancel] {
        const uint64_t one = 1;
        ASSERT_EQ(::write(cancel, &one, sizeof one), static_cast<ssize_t>(sizeof one));
    };
    const auto clearCancel = [cancel] {
        uint64_t n = 0;
        ASSERT_EQ(::read(cancel, &n, sizeof n), static_cast<ssize_t>(sizeof n));
    };

    // Zeros for ever: one line with no end. The cancel comes once a few megabytes have gone by.
    {
        TrafficFileReader reader;
        ASSERT_TRUE(reader.Open("/dev/zero"));
        reader.SetCancel(cancel);
        const uint64_t before = BytesReadByUs();
        std::thread stopper([&] {
            while (BytesReadByUs() < before + 4 * 1024 * 1024) std::this_thread::yield();
            setCancel();
        });
        TrafficFileLine line;
        EXPECT_FALSE(reader.Next(line));
        stopper.join();
        EXPECT_TRUE(reader.Stopped());
        EXPECT_TRUE(reader.Problem().empty());
        clearCancel();
    }
    // A FIFO that nobody writes to: neither the open nor the reading waits past the cancel.
    const std::string fifo = (dir.Path() / "feed").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        TrafficFileReader reader;
        ASSERT_TRUE(reader.Open(fifo));
        reader.SetCancel(cancel);
        std::thread stopper(setCancel);
        TrafficFileLine line;
        EXPECT_FALSE(reader.Next(line));
        stopper.join();
        EXPECT_TRUE(reader.Stopped());
        clearCancel();
    }
    // Its writer comes later: its lines are read, and its close is the end, not a stop.
    {
        TrafficFileReader reader;
        ASSERT_TRUE(reader.Open(fifo));
        reader.SetCancel(cancel);
        std::thread writer([&] {
            std::ofstream(fifo) << std::string(kVdm) << "\n";
        });
        TrafficFileLine line;
        ASSERT_TRUE(reader.Next(line));
        EXPECT_EQ(line.bytes, kVdm);
        EXPECT_FALSE(reader.Next(line));
        writer.join();
        EXPECT_FALSE(reader.Stopped());
        EXPECT_TRUE(reader.Problem().empty());
    }
    ::close(cancel);
}

// --messages' lines: JSON that parses, the table's names and values, "not available" as such, and
// a text with the characters JSON must escape.
TEST(AisMessageJsonTest, FieldsByTheTablesNames) {
    AisMessage position;
    position.type = 18;
    position.Set(AisField::kMmsi, 412345678);
    position.Set(AisField::kLat, 31.2401);
    position.Set(AisField::kLon, 121.4902);
    AisMessage named;
    named.type = 24;
    named.Set(AisField::kMmsi, 413000001);
    named.Set(AisField::kPartNumber, 0);
    named.SetText(AisField::kName, "A\"B\\C");
    AisDecoder decoder;
    std::string out;
    // Each message goes through the encoder and the decoder first, so the JSON is made from fields
    // as they arrive off the air, including those never set here.
    for (const AisMessage& m : {position, named}) {
        for (const std::string& s : EncodeAisSentences(m, {.channel = 'B'})) {
            AisMessage decoded;
            // Only a completed message is written; a sentence that is just one part of a message
            // adds nothing.
            if (decoder.Decode(s, decoded) == AisResult::kMessage) AppendAisMessageJson(out, decoded);
        }
    }
    const size_t end = out.find('\n');
    ASSERT_NE(end, std::string::npos);
    const auto first = nlohmann::json::parse(out.substr(0, end));
    // Checked on the raw text, because the parsed object keeps its keys sorted and would not show
    // their order.
    EXPECT_TRUE(out.starts_with(R"({"class":"AIS","type":18,"channel":"B","mmsi":412345678,)")) << out;
    // AIS carries positions in 1/600000 degree. Both values are whole numbers of that unit
    // (31.2401 is 18744060), so the round trip loses nothing.
    EXPECT_DOUBLE_EQ(first["lat"].get<double>(), 31.2401);
    EXPECT_DOUBLE_EQ(first["lon"].get<double>(), 121.4902);
    EXPECT_EQ(first["heading"], 511);  // not set: "not available"
    // Speed travels in tenths of a knot, and 1023 of them is the AIS value for no speed.
    EXPECT_DOUBLE_EQ(first["sog"].get<double>(), 102.3);
    // Every field the type's table has, by its name.
    for (const AisFieldRow& row : FindAisLayout(18)->fields) EXPECT_TRUE(first.contains(std::string(row.name))) << row.name;
    // parse throws on anything but white space after the object, so this also shows that there is
    // no third message.
    const auto second = nlohmann::json::parse(out.substr(end + 1));
    EXPECT_EQ(second["type"], 24);
    // Part number 0 is a real value and must be written, not dropped as if unset.
    EXPECT_EQ(second["partno"], 0);
    EXPECT_EQ(second["shipname"], "A\"B\\C");
}

}  // namespace
