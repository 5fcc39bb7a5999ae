// The reply parsers on arbitrary lines: each touches only its own fields, stores what the line
// says where the line says it plainly, keeps every text terminated, and stops at the first NUL.
//
//   $PAMC,R,VER,VLM-B01V205,*54     $AISSD,BX123,SEA STAR,010,020,03,04,0,AI*39
//   $AIVSD,30,5.2,12,SHANGHAI,123000,15,06,0,*6D
#include <optional>

#include "fuzz/fuzz_checks.h"
#include "protocol/framing.h"
#include "protocol/parsers.h"

namespace {

template <size_t N>
bool SameArray(const char (&a)[N], const char (&b)[N]) {
    return std::memcmp(a, b, N) == 0;
}

// The decimal conversion's value in 32 bits, for fields short enough that no reading of an
// overflowing number can differ: white space, a sign, then digits up to the first other byte.
bool ShortDecimal(std::string_view field, uint32_t& value) {
    if (field.size() > 9) return false;
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    const bool negative = i < field.size() && field[i] == '-';
    if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
    value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
    if (negative) value = 0u - value;
    return true;
}

template <class T>
void RequireDecimal(std::string_view field, T stored) {
    uint32_t value = 0;
    if (ShortDecimal(field, value)) FUZZ_REQUIRE(stored == static_cast<T>(value));
}

// A text that fits is stored whole; a longer one may be cut or refused, but stays terminated.
template <size_t N>
void RequireText(std::string_view field, const char (&stored)[N]) {
    if (field.size() <= N - 1) FUZZ_REQUIRE(RecordText(stored) == field);
}

// The type by the first three bytes of field 2; the line's end reads as NUL, so a short field
// matches nothing. -1 for none of the six.
int ExpectedKind(const LineModel& model) {
    static constexpr std::string_view kTypes[] = {"MID", "DBG", "MOD", "NET", "VER", "SRT"};
    const std::string_view line = model.Line();
    const size_t at = model.Field(2).pos;
    for (int k = 0; k < 6; ++k) {
        bool same = true;
        for (size_t i = 0; i < 3; ++i) same = same && CharAt(line, at + i) == kTypes[k][i];
        if (same) return k;
    }
    return -1;
}

void RequireNumber(const LineModel& model, int n, uint32_t stored) {
    const NumberField f = ExpectedNumber(model.Text(n));
    if (f.ok()) FUZZ_REQUIRE(stored == static_cast<uint32_t>(f.value));
}

uint8_t DigitCode(std::string_view line, size_t pos) {
    return static_cast<uint8_t>(static_cast<uint8_t>(CharAt(line, pos)) - uint8_t{'0'});
}

// `after` with the fields a reply of `kind` may store put back to their values in `before`.
DeviceConfig WithoutKindFields(DeviceConfig after, const DeviceConfig& before, int kind) {
    switch (kind) {
        case kPamcMid:
            after.mmsi = before.mmsi;
            after.imo = before.imo;
            break;
        case kPamcDbg: after.txSwitch = before.txSwitch; break;
        case kPamcMod: after.tdmaMode = before.tdmaMode; break;
        case kPamcNet: after.groupId = before.groupId; break;
        case kPamcVer: std::memcpy(after.version, before.version, sizeof after.version); break;
        case kPamcSrt: after.sartNumber = before.sartNumber; break;
    }
    return after;
}

int CheckPamc(const LineModel& model, const DeviceConfig& before, DeviceConfig& after) {
    const std::string_view line = model.Line();
    after = before;
    const int kind = ParsePamcReply(line, after);
    const int want = ExpectedKind(model);
    FUZZ_REQUIRE(kind == (want < 0 ? kPamcMid : want));
    if (want < 0 || CharAt(line, model.Field(1).pos) != 'R') {
        FUZZ_REQUIRE(after == before);
        return kind;
    }
    FUZZ_REQUIRE(WithoutKindFields(after, before, kind) == before);
    const size_t value = model.Field(3).pos;
    switch (kind) {
        case kPamcMid:
            RequireNumber(model, 3, after.mmsi);
            RequireNumber(model, 4, after.imo);
            break;
        case kPamcDbg: {
            const bool item30 = CharAt(line, value) == '0' && CharAt(line, value + 1) == '3' &&
                                CharAt(line, value + 2) == '0';
            FUZZ_REQUIRE(after.txSwitch == (item30 ? DigitCode(line, model.Field(4).pos) : before.txSwitch));
            break;
        }
        case kPamcMod:
            FUZZ_REQUIRE(after.tdmaMode == DigitCode(line, value));
            break;
        case kPamcNet: {
            const NumberField f = ExpectedNumber(model.Text(3));
            if (f.ok()) FUZZ_REQUIRE(after.groupId == (f.value > 99999 ? 0u : static_cast<uint32_t>(f.value)));
            FUZZ_REQUIRE(after.groupId <= 99999 || after.groupId == before.groupId);
            break;
        }
        case kPamcVer:
            // Four bytes from seven past the start of field 3, cut at the line's end; the rest NUL.
            for (size_t i = 0; i < sizeof after.version; ++i) {
                FUZZ_REQUIRE(after.version[i] == (i < 4 ? CharAt(line, value + 7 + i) : '\0'));
            }
            break;
        case kPamcSrt:
            RequireNumber(model, 3, after.sartNumber);
            break;
    }
    return kind;
}

void CheckSsd(const LineModel& model, const DeviceConfig& before, DeviceConfig& after) {
    after = before;
    ParseSsd(model.Line(), after);
    const std::string_view callSign = model.Text(1);
    const std::string_view name = model.Text(2);
    FUZZ_REQUIRE(callSign.size() <= 7 ? RecordText(after.callSign) == callSign : SameArray(after.callSign, before.callSign));
    FUZZ_REQUIRE(name.size() <= 20 ? RecordText(after.name) == name : SameArray(after.name, before.name));
    uint16_t DeviceConfig::*const dims[] = {&DeviceConfig::dimA, &DeviceConfig::dimB, &DeviceConfig::dimC,
                                            &DeviceConfig::dimD};
    constexpr size_t kLongest = 3;  // every distance, C and D too: the builder sends up to 511
    DeviceConfig rest = after;
    for (int i = 0; i < 4; ++i) {
        const std::string_view field = model.Text(3 + i);
        if (field.size() <= kLongest) RequireDecimal(field, after.*dims[i]);
        rest.*dims[i] = before.*dims[i];
    }
    std::memcpy(rest.callSign, before.callSign, sizeof rest.callSign);
    std::memcpy(rest.name, before.name, sizeof rest.name);
    FUZZ_REQUIRE(rest == before);
}

void CheckVsd(const LineModel& model, const DeviceConfig& before, DeviceConfig& after) {
    after = before;
    ParseVsd(model.Line(), after);
    RequireDecimal(model.Text(1), after.shipType);
    RequireText(model.Text(2), after.draught);
    RequireDecimal(model.Text(3), after.persons);
    RequireText(model.Text(4), after.destination);
    RequireText(model.Text(5), after.etaTime);
    RequireDecimal(model.Text(6), after.etaDay);
    RequireDecimal(model.Text(7), after.etaMonth);
    RequireDecimal(model.Text(8), after.navStatus);
    DeviceConfig rest = after;
    rest.shipType = before.shipType;
    rest.persons = before.persons;
    rest.etaDay = before.etaDay;
    rest.etaMonth = before.etaMonth;
    rest.navStatus = before.navStatus;
    std::memcpy(rest.draught, before.draught, sizeof rest.draught);
    std::memcpy(rest.destination, before.destination, sizeof rest.destination);
    std::memcpy(rest.etaTime, before.etaTime, sizeof rest.etaTime);
    FUZZ_REQUIRE(rest == before);
}

struct Parsed {
    int kind = 0;
    DeviceConfig pamc, ssd, vsd;
};

Parsed ParseAll(std::string_view line, const DeviceConfig& start) {
    Parsed p{0, start, start, start};
    p.kind = ParsePamcReply(line, p.pamc);
    ParseSsd(line, p.ssd);
    ParseVsd(line, p.vsd);
    return p;
}

}  // namespace

bool TextsTerminated(const DeviceConfig& d) {
    return Terminated(d.callSign) && Terminated(d.name) && Terminated(d.draught) &&
           Terminated(d.destination) && Terminated(d.etaTime) && Terminated(d.version);
}

void CheckParsers(const LineModel& raw, DeviceConfig& device) {
    const std::string_view rawLine = raw.Line();
    // A line with a NUL is parsed again from a copy that ends there, so that reading past the
    // NUL is a report; a line without one already ends in its own block.
    const std::string_view cut = UpToNul(rawLine);
    std::optional<HeapLine> cutCopy;
    if (cut.size() != rawLine.size()) cutCopy.emplace(cut);
    const LineModel model = cutCopy ? raw.Prefix(cutCopy->view()) : raw;
    const std::string_view line = model.Line();

    Parsed got;
    got.kind = CheckPamc(model, device, got.pamc);
    CheckSsd(model, device, got.ssd);
    CheckVsd(model, device, got.vsd);
    FUZZ_REQUIRE(got.kind >= kPamcMid && got.kind <= kPamcSrt);
    FUZZ_REQUIRE(TextsTerminated(got.pamc) && TextsTerminated(got.ssd) && TextsTerminated(got.vsd));

    // The line ends at its first NUL: what follows it changes nothing.
    if (line.size() != rawLine.size()) {
        const Parsed uncut = ParseAll(rawLine, device);
        FUZZ_REQUIRE(uncut.kind == got.kind && uncut.pamc == got.pamc && uncut.ssd == got.ssd && uncut.vsd == got.vsd);
    }

    // Into the record as the receive thread dispatches a line.
    const std::string_view formatter = line.size() >= 6 ? line.substr(3, 3) : std::string_view{};
    if (line.starts_with("$PAMC,")) {
        device = got.pamc;
    } else if (formatter == "SSD") {
        device = got.ssd;
    } else if (formatter == "VSD") {
        device = got.vsd;
    }
}
