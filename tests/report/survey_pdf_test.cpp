// The report as a reader gets it: poppler's pdftotext finds every item and the Chinese texts,
// pdffonts shows every font embedded, pdfinfo the A4 page and the survey's date.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ais/ais_encoder.h"
#include "protocol/framing.h"
#include "protocol/record_text.h"
#include "report/survey_pdf.h"
#include "support/cli_process.h"
#include "support/scratch_dir.h"

namespace {

using F = AisField;

// A Class B unit heard whole, with ships round it and an alarm: every part of the page has
// something to draw.
SurveyRun HeardRun() {
    SurveyEvidence e;
    DeviceConfig c{};
    c.mmsi = 413999999;
    StoreRecordText(c.name, "HAI XING 7");
    StoreRecordText(c.callSign, "BXYZ9");
    StoreRecordText(c.version, "V2.1.7");
    c.shipType = 37;
    e.read = c;
    e.readWhole = true;
    e.maker = "Maker";
    e.listenedSeconds = 12.34;
    AisMessage p;
    p.type = 18;
    p.Set(F::kMmsi, c.mmsi);
    p.Set(F::kLat, 31.24);
    p.Set(F::kLon, 121.49);
    p.Set(F::kSecond, 60);
    for (const std::string& line : EncodeAisSentences(p, {.origin = AisOrigin::kOwn})) e.own.AddLine(line);
    AisMessage a;  // another name on the air: 2.4 fails
    a.type = 24;
    a.Set(F::kMmsi, c.mmsi);
    a.Set(F::kPartNumber, 0);
    a.SetText(F::kName, "OLD NAME");
    for (const std::string& line : EncodeAisSentences(a, {.origin = AisOrigin::kOwn})) e.own.AddLine(line);
    OnAirTracker tracker;
    int64_t ms = 0;
    for (const std::string& line : EncodeAisSentences(p, {.origin = AisOrigin::kOwn})) tracker.AddLine(line, ms += 10);
    for (int i = 0; i < 6; ++i) {
        AisMessage ship;
        ship.type = 1;
        ship.Set(F::kMmsi, 413000001 + i);
        ship.Set(F::kLat, 31.24 + 0.02 * i);
        ship.Set(F::kLon, 121.49 + (i % 2 ? 0.03 : -0.03));
        for (const std::string& line : EncodeAisSentences(ship)) tracker.AddLine(line, ms += 10);
    }
    tracker.AddLine(Framed("$AIALR,120000.00,026,A,V,AIS: no sensor position in use"), ms += 10);
    e.air = tracker.Snapshot(ms);
    return MakeSurveyRun(std::move(e), "/dev/ttyUSB0", 1'800'000'000);  // 2027-01-15T08:00:00Z
}

// pdftotext breaks lines where the page wraps them: compared without line ends and spaces.
std::string Squeezed(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != '\n' && c != ' ') out += c;
    }
    return out;
}

std::string Write(const ScratchDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = (dir.Path() / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(SurveyPdf, ReadsBackWithEveryItemChineseAndEmbeddedFonts) {
    const ScratchDir dir("velmor-report");
    const SurveyRun run = HeardRun();
    std::string pdf, error;
    ASSERT_TRUE(SurveyReportPdf(run, pdf, error)) << error;
    const std::string path = Write(dir, "R.pdf", pdf);

    const CliRun text = RunProgram({VELMOR_PDFTOTEXT, "-raw", path, "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string read = Squeezed(text.out);
    for (const SurveyItemRow& row : SurveyItems()) {
        SCOPED_TRACE(std::string(row.id));
        EXPECT_NE(
            read.find(Squeezed(std::string(row.id) + std::string(row.name) + "(" + std::string(row.nameZh) + ")")),
            std::string::npos);
    }
    for (const char* words :
         {"AIS 年度检验报告", "船籍港", "总吨位", "检验员姓名", "签名", "电磁干扰", "HAI XING 7", "413999999",
          "2027-01-15 08:00:00 UTC", "Listened (收听): 12.3 s", "alarm 026: AIS: no sensor position in use",
          "Reception plot (接收图)", "Stations heard (收到的台站): 6", "fail (不合格)", "warn (警告)",
          "5.4 and 5.5 were judged over the configuration port"}) {
        EXPECT_NE(read.find(Squeezed(words)), std::string::npos) << words;
    }

    const CliRun fonts = RunProgram({VELMOR_PDFFONTS, path});
    ASSERT_EQ(fonts.status, 0) << fonts.err;
    std::istringstream lines(fonts.out);
    std::string line;
    int listed = 0;
    while (std::getline(lines, line)) {
        if (line.starts_with("name") || line.starts_with("---")) continue;
        ++listed;
        // Columns: name, type (one or more words), encoding, then emb sub uni.
        EXPECT_NE(line.find(" yes yes yes "), std::string::npos) << "not embedded, subset and mapped: " << line;
    }
    EXPECT_GT(listed, 0);
    EXPECT_NE(fonts.out.find("WenQuanYiMicroHei"), std::string::npos) << fonts.out;

    const CliRun info = RunProgram({VELMOR_PDFINFO, path});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("595.28 x 841.89 pts"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Jan 15 08:00:00 2027"), std::string::npos) << info.out;
    EXPECT_TRUE(info.out.find("Pages:           1") != std::string::npos ||
                info.out.find("Pages:           2") != std::string::npos)
        << info.out;
}

TEST(SurveyPdf, TheSameSurveyMakesTheSameFile) {
    const SurveyRun run = HeardRun();
    std::string first, second, error;
    ASSERT_TRUE(SurveyReportPdf(run, first, error)) << error;
    ASSERT_TRUE(SurveyReportPdf(run, second, error)) << error;
    EXPECT_EQ(first, second);
}

TEST(SurveyPdf, WithoutAReadOrAPositionItSaysSo) {
    const ScratchDir dir("velmor-report");
    SurveyRun run = MakeSurveyRun({}, "COM3", 0);
    std::string pdf, error;
    ASSERT_TRUE(SurveyReportPdf(run, pdf, error)) << error;
    const CliRun text = RunProgram({VELMOR_PDFTOTEXT, "-raw", Write(dir, "R.pdf", pdf), "-"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("No own position: no distances to draw"), std::string::npos);
    EXPECT_NE(text.out.find("none heard"), std::string::npos);
}

}  // namespace
