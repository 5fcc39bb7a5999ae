// Protocol throughput: reply lines parsed per second, configuration sentences built per second.
#include <benchmark/benchmark.h>

#include <string_view>
#include <vector>

#include "protocol/parsers.h"
#include "protocol/sentences.h"

namespace {

// One read-back as the unit sends it: the answers to the query burst, in its order, CR LF ended.
constexpr std::string_view kReadBackReplies =
    "$PAMC,R,DBG,030,0,,,,,,*0F\r\n"
    "$PAMC,R,MID,413123456,912345678*0D\r\n"
    "$PAMC,R,MOD,0,*3B\r\n"
    "$PAMC,R,NET,00123,*22\r\n"
    "$PAMC,R,VER,VLM-B01V205,*54\r\n"
    "$PAMC,R,SRT,970012345,*27\r\n"
    "$AISSD,BX123,SEA STAR,010,020,03,04,0,AI*39\r\n"
    "$AIVSD,30,5.2,12,SHANGHAI,123000,15,06,0,*6D\r\n";

// The lines as the receive side hands them over: cut at "\n", the "\r" kept.
std::vector<std::string_view> ReplyLines() {
    std::vector<std::string_view> lines;
    std::string_view rest = kReadBackReplies;
    for (size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
        lines.push_back(rest.substr(0, end));
    }
    return lines;
}

// The receive side's choice of parser: "$PAMC," replies, then the SSD and VSD formatters.
void ParseLine(std::string_view line, DeviceConfig& device) {
    if (line.starts_with("$PAMC,")) {
        benchmark::DoNotOptimize(ParsePamcReply(line, device));
    } else if (line.size() >= 6 && line.substr(3, 3) == "SSD") {
        ParseSsd(line, device);
    } else if (line.size() >= 6 && line.substr(3, 3) == "VSD") {
        ParseVsd(line, device);
    }
}

void BM_ParseReadBack(benchmark::State& state) {
    const std::vector<std::string_view> lines = ReplyLines();
    DeviceConfig device;
    for (auto _ : state) {
        for (std::string_view line : lines) ParseLine(line, device);
        benchmark::DoNotOptimize(device);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kReadBackReplies.size()));
}
BENCHMARK(BM_ParseReadBack);

// Each reply of the set on its own, to see which one dominates.
void BM_ParseReply(benchmark::State& state) {
    static constexpr const char* kNames[] = {"DBG", "MID", "MOD", "NET", "VER", "SRT", "SSD", "VSD"};
    const std::string_view line = ReplyLines().at(static_cast<size_t>(state.range(0)));
    DeviceConfig device;
    for (auto _ : state) {
        ParseLine(line, device);
        benchmark::DoNotOptimize(device);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(BM_ParseReply)->DenseRange(0, 7);

// The record a Write sends: every field set, the name in code page 936 ("海星号").
constexpr DeviceConfig kWriteRecord{
    .mmsi = 413123456, .imo = 912345678, .callSign = "BX123", .name = "\xBA\xA3\xD0\xC7\xBA\xC5",
    .dimA = 120, .dimB = 30, .dimC = 8, .dimD = 12, .shipType = 70, .draught = "12.5", .persons = 24,
    .destination = "SHANGHAI", .etaTime = "123000", .etaDay = 15, .etaMonth = 6, .navStatus = 0,
    .txSwitch = 1, .tdmaMode = 1, .groupId = 123, .version = "", .sartNumber = 970012345,
};

void BM_BuildConfigSentences(benchmark::State& state) {
    SentenceBuffer out;
    for (auto _ : state) {
        for (SentenceBuilder build : kConfigBuilders) {
            build(kWriteRecord, out);
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kConfigBuilders.size()));
}
BENCHMARK(BM_BuildConfigSentences);

}  // namespace
