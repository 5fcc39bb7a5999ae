#include "protocol/sentences.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "protocol/framing.h"
#include "protocol/record_text.h"
#include "protocol/wire_text.h"

namespace {

// Record texts go in verbatim, but never past their arrays even if a terminator were missing,
// and never past a byte that would end their field: what the checks let through goes whole, and
// a text that skipped them (a unit's "AB^C" sent back) is cut there rather than shift the fields.
template <size_t N>
int Len(const char (&field)[N]) {
    return static_cast<int>(SendablePrefix(RecordText(field)).size());
}

void Finish(SentenceBuffer& out, int bodyLength) {
    if (bodyLength < 0) {
        out[0] = '\0';
        return;
    }
    FrameSentence(out, kSentenceBufferSize);
}

}  // namespace

size_t FrameSentence(char* out, size_t capacity, const char* lineEnd) {
    const size_t body = strnlen(out, capacity);
    const uint8_t sum = NmeaChecksum(std::string_view(out, body));
    const int added = std::snprintf(out + body, capacity - body, "*%02X%s", sum, lineEnd);
    if (added < 0) return body;
    return std::min(capacity - 1, body + static_cast<size_t>(added));
}

// $PAMC,C,MID,123456789,000000000*1D      mmsi, imo; no empty field before "*"
void BuildMidSentence(const DeviceConfig& d, SentenceBuffer& out) {
    Finish(out, std::snprintf(out, sizeof out, "$PAMC,C,MID,%09d,%09d", static_cast<int32_t>(d.mmsi),
                              static_cast<int32_t>(d.imo)));
}

// $ECSSD,BX123,SEA STAR,010,020,03,04,0,*3F   call sign, name, A, B, C, D, DTE, source
void BuildSsdSentence(const DeviceConfig& d, SentenceBuffer& out) {
    Finish(out, std::snprintf(out, sizeof out, "$ECSSD,%.*s,%.*s,%03u,%03u,%02u,%02u,0,", Len(d.callSign),
                              d.callSign, Len(d.name), d.name, unsigned{d.dimA}, unsigned{d.dimB},
                              unsigned{d.dimC}, unsigned{d.dimD}));
}

// $ECVSD,30,,63,,,0,0,0,*5D   type, draught, persons, destination, eta, day, month, status, flags
void BuildVsdSentence(const DeviceConfig& d, SentenceBuffer& out) {
    Finish(out, std::snprintf(out, sizeof out, "$ECVSD,%u,%.*s,%u,%.*s,%.*s,%u,%u,%u,", unsigned{d.shipType},
                              Len(d.draught), d.draught, unsigned{d.persons}, Len(d.destination),
                              d.destination, Len(d.etaTime), d.etaTime, unsigned{d.etaDay},
                              unsigned{d.etaMonth}, unsigned{d.navStatus}));
}

// $PAMC,C,DBG,30,1,,,,,,*2F   item 30, the transmit switch, six empty fields
void BuildDbgSentence(const DeviceConfig& d, SentenceBuffer& out) {
    Finish(out, std::snprintf(out, sizeof out, "$PAMC,C,DBG,30,%u,,,,,,", unsigned{d.txSwitch}));
}

// $PAMC,C,MOD,1,*2B
void BuildModSentence(const DeviceConfig& d, SentenceBuffer& out) {
    Finish(out, std::snprintf(out, sizeof out, "$PAMC,C,MOD,%1u,", unsigned{d.tdmaMode}));
}

// $PAMC,C,NET,00123,*33
void BuildNetSentence(const DeviceConfig& d, SentenceBuffer& out) {
    Finish(out, std::snprintf(out, sizeof out, "$PAMC,C,NET,%05d,", static_cast<int32_t>(d.groupId)));
}

// $PAMC,C,SRT,970012345,*36
void BuildSrtSentence(const DeviceConfig& d, SentenceBuffer& out) {
    Finish(out, std::snprintf(out, sizeof out, "$PAMC,C,SRT,%09d,", static_cast<int32_t>(d.sartNumber)));
}
