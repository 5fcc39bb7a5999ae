#include "survey/survey_items.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ais/reception_check.h"
#include "presentation/hints.h"
#include "presentation/ship_types.h"
#include "protocol/record_text.h"
#include "text/cp936.h"

namespace {

using F = AisField;
using S = SurveyStatus;
using V = SurveyValue;

SurveyVerdict Verdict(S status, V configured, V onAir, std::string note) {
    return {status, std::move(configured), std::move(onAir), std::move(note)};
}

// ---- texts -------------------------------------------------------------------------------

// An on-air text ends at its first "@"; trailing spaces are no part of it, nor of the record's.
std::string_view AirText(std::string_view text) {
    text = text.substr(0, std::min(text.find('@'), text.size()));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}
std::string_view TrimmedEnd(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}
// Six-bit text carries the ASCII characters from space to underscore: no lower case, no Chinese.
bool SixBitCarries(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u <= 0x5F;
    });
}

std::string Utf8(std::string_view cp936) {
    return Cp936ToUtf8Lossy(cp936);
}

// The record's text against the own static report's.
SurveyVerdict CompareText(std::string_view configured, const AisMessage* report, F field, std::string_view what) {
    const std::string_view mine = TrimmedEnd(configured);
    V conf = V::Text(Utf8(mine));
    if (report == nullptr) return Verdict(S::kNotHeard, std::move(conf), V::None(), "no own static report heard");
    const std::string_view air = AirText(report->Text(field));
    V onAir = V::Text(std::string(air));
    if (!SixBitCarries(mine)) {
        return Verdict(S::kWarn, std::move(conf), std::move(onAir),
                       "the configured " + std::string(what) +
                           " holds characters six-bit text cannot be carried in "
                           "(lower case, Chinese): cannot be carried as configured");
    }
    if (mine == air) return Verdict(S::kPass, std::move(conf), std::move(onAir), "transmitted as configured");
    return Verdict(S::kFail, std::move(conf), std::move(onAir), "the unit transmits another " + std::string(what));
}

// ---- numbers -----------------------------------------------------------------------------

std::string HintWarning(const SurveyEvidence& e, std::string_view field) {
    if (!e.read) return {};
    for (const FieldHint& h : HintsFor(*e.read)) {
        if (h.field == field && h.severity == HintSeverity::kWarning) return h.english;
    }
    return {};
}

// A pass that a plausibility hint turns into a warning.
SurveyVerdict WithHint(SurveyVerdict v, const SurveyEvidence& e, std::string_view field) {
    const std::string hint = HintWarning(e, field);
    if (hint.empty() || v.status != S::kPass) return v;
    v.status = S::kWarn;
    v.note = hint;
    return v;
}

const AisMessage* StaticWith(const SurveyEvidence& e, F field) {
    if (e.own.Voyage() && e.own.Voyage()->Has(field)) return &*e.own.Voyage();
    if (e.own.StaticA() && e.own.StaticA()->Has(field)) return &*e.own.StaticA();
    if (e.own.StaticB() && e.own.StaticB()->Has(field)) return &*e.own.StaticB();
    return nullptr;
}
// The whole own static report: type 5, or the part of type 24 that carries `field`.
const AisMessage* AnyStatic(const SurveyEvidence& e) {
    if (e.own.Voyage()) return &*e.own.Voyage();
    if (e.own.StaticA()) return &*e.own.StaticA();
    if (e.own.StaticB()) return &*e.own.StaticB();
    return nullptr;
}

SurveyVerdict NotRead() {
    return Verdict(S::kFail, V::None(), V::None(), "the unit's configuration was not read");
}

// ---- 1 installation ------------------------------------------------------------------------

SurveyVerdict JudgeTransponder(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    std::string text = Utf8(RecordText(e.read->version));
    std::string made;
    if (!e.maker.empty()) made += e.maker;
    if (!e.model.empty()) made += (made.empty() ? "" : " ") + e.model;
    V onAir = V::None();
    if (const std::optional<AisMessage>& b = e.own.StaticB(); b && b->Has(F::kVendorId))
        onAir = V::Text(std::string(AirText(b->Text(F::kVendorId))));
    if (text.empty()) return Verdict(S::kWarn, V::None(), std::move(onAir), "the unit gave no firmware version");
    const std::string note = made.empty() ? "firmware version as read" : made + ", firmware version as read";
    return Verdict(S::kPass, V::Text(text), std::move(onAir), note);
}

// ---- 2 static ----------------------------------------------------------------------------

SurveyVerdict JudgeMmsi(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    const V conf = V::Number(e.read->mmsi);
    const AisMessage* report = AnyStatic(e);
    if (report == nullptr) return Verdict(S::kNotHeard, conf, V::None(), "no own static report heard");
    const V onAir = V::Number(report->Mmsi());
    if (report->Mmsi() != e.read->mmsi) return Verdict(S::kFail, conf, onAir, "the unit transmits another MMSI");
    return WithHint(Verdict(S::kPass, conf, onAir, "transmitted as configured"), e, "mmsi");
}

SurveyVerdict JudgeImo(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    const V conf = V::Number(e.read->imo);
    if (e.own.ClassB() && !e.own.Voyage()) {
        return WithHint(Verdict(S::kPass, conf, V::None(), "a Class B static report carries no IMO number"), e, "imo");
    }
    const AisMessage* report = e.own.Voyage() ? &*e.own.Voyage() : nullptr;
    if (report == nullptr) return Verdict(S::kNotHeard, conf, V::None(), "no own static report heard");
    const double air = report->Value(F::kImo);
    if (air != e.read->imo) return Verdict(S::kFail, conf, V::Number(air), "the unit transmits another IMO number");
    return WithHint(Verdict(S::kPass, conf, V::Number(air), "transmitted as configured"), e, "imo");
}

SurveyVerdict JudgeCallSign(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    return CompareText(RecordText(e.read->callSign), StaticWith(e, F::kCallSign), F::kCallSign, "call sign");
}

SurveyVerdict JudgeName(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    return CompareText(RecordText(e.read->name), StaticWith(e, F::kName), F::kName, "name");
}

SurveyVerdict JudgeShipType(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    const V conf = V::Number(e.read->shipType);
    const AisMessage* report = StaticWith(e, F::kShipType);
    if (report == nullptr) return Verdict(S::kNotHeard, conf, V::None(), "no own static report heard");
    const double air = report->Value(F::kShipType);
    if (air != e.read->shipType)
        return Verdict(S::kFail, conf, V::Number(air), "the unit transmits another ship and cargo type");
    const ShipTypeName described = DescribeShipType(e.read->shipType);
    SurveyVerdict v = Verdict(S::kPass, conf, V::Number(air), described.english);
    if (described.status != ShipTypeStatus::kDefined) {
        v.status = S::kWarn;
        v.note = described.status == ShipTypeStatus::kNotAvailable
                     ? "no ship type given (0)"
                     : "a ship type reserved or spare: " + described.english;
    }
    return WithHint(std::move(v), e, "shipType");
}

// The longest each dimension can be on the air: 511 m fore and aft, 63 m to either side.
constexpr unsigned kMaxAlong = 511, kMaxAcross = 63;

struct Dims {
    double a, b, c, d;
};
Dims ConfiguredDims(const DeviceConfig& r) {
    return {static_cast<double>(std::min<unsigned>(r.dimA, kMaxAlong)),
            static_cast<double>(std::min<unsigned>(r.dimB, kMaxAlong)),
            static_cast<double>(std::min<unsigned>(r.dimC, kMaxAcross)),
            static_cast<double>(std::min<unsigned>(r.dimD, kMaxAcross))};
}
std::optional<Dims> AirDims(const SurveyEvidence& e) {
    const AisMessage* m = StaticWith(e, F::kToBow);
    if (m == nullptr) return std::nullopt;
    return Dims{m->Value(F::kToBow), m->Value(F::kToStern), m->Value(F::kToPort), m->Value(F::kToStarboard)};
}

SurveyVerdict JudgeLengthBeam(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    const Dims c = ConfiguredDims(*e.read);
    const V conf = V::Fields({{"length", c.a + c.b}, {"beam", c.c + c.d}});
    const std::optional<Dims> a = AirDims(e);
    if (!a) return Verdict(S::kNotHeard, conf, V::None(), "no own static report heard");
    const V onAir = V::Fields({{"length", a->a + a->b}, {"beam", a->c + a->d}});
    if (conf != onAir) return Verdict(S::kFail, conf, onAir, "the unit transmits another length or beam");
    if (c.a + c.b == 0 || c.c + c.d == 0) return Verdict(S::kWarn, conf, onAir, "length or beam not given (0)");
    return Verdict(S::kPass, conf, onAir, "A + B, C + D, transmitted as configured");
}

SurveyVerdict JudgeAntenna(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    const Dims c = ConfiguredDims(*e.read);
    const V conf = V::Fields({{"A", c.a}, {"B", c.b}, {"C", c.c}, {"D", c.d}});
    const std::optional<Dims> a = AirDims(e);
    if (!a) return Verdict(S::kNotHeard, conf, V::None(), "no own static report heard");
    const V onAir = V::Fields({{"A", a->a}, {"B", a->b}, {"C", a->c}, {"D", a->d}});
    if (conf != onAir) return Verdict(S::kFail, conf, onAir, "the unit transmits another antenna position");
    return Verdict(S::kPass, conf, onAir, "transmitted as configured");
}

// ---- 3 dynamic ----------------------------------------------------------------------------

const AisMessage* Position(const SurveyEvidence& e) {
    return e.own.Position() ? &*e.own.Position() : nullptr;
}
SurveyVerdict NoPositionReport() {
    return Verdict(S::kNotHeard, V::None(), V::None(), "no own position report heard");
}
bool ClassAPosition(const AisMessage& m) {
    return m.type >= 1 && m.type <= 3;
}

SurveyVerdict JudgePosition(const SurveyEvidence& e) {
    const AisMessage* m = Position(e);
    if (m == nullptr) return NoPositionReport();
    const V onAir = V::Fields({{"lat", m->Value(F::kLat)},
                               {"lon", m->Value(F::kLon)},
                               {"accuracy", m->Value(F::kAccuracy)},
                               {"raim", m->Value(F::kRaim)}});
    if (!m->Available(F::kLat) || !m->Available(F::kLon)) {
        return Verdict(S::kFail, V::None(), onAir, "no position (91, 181): the unit has no position fix");
    }
    if (m->Value(F::kAccuracy) == 0 && m->Value(F::kRaim) == 0) {
        return Verdict(S::kWarn, V::None(), onAir, "low accuracy (> 10 m) and no RAIM");
    }
    return Verdict(S::kPass, V::None(), onAir,
                   m->Value(F::kAccuracy) != 0 ? "high accuracy" : "low accuracy, RAIM in use");
}

SurveyVerdict JudgeUtc(const SurveyEvidence& e) {
    const AisMessage* m = Position(e);
    if (m == nullptr) return NoPositionReport();
    const double second = m->Value(F::kSecond);
    const V onAir = V::Number(second);
    switch (static_cast<int>(second)) {
        case 60: return Verdict(S::kWarn, V::None(), onAir, "time stamp not available (60)");
        case 61: return Verdict(S::kWarn, V::None(), onAir, "positioning system in manual input mode (61)");
        case 62: return Verdict(S::kWarn, V::None(), onAir, "dead reckoning (62)");
        case 63: return Verdict(S::kFail, V::None(), onAir, "positioning system inoperative (63)");
        default: return Verdict(S::kPass, V::None(), onAir, "UTC second of the report");
    }
}

SurveyVerdict JudgeCog(const SurveyEvidence& e) {
    const AisMessage* m = Position(e);
    if (m == nullptr) return NoPositionReport();
    if (!m->Available(F::kCog))
        return Verdict(S::kWarn, V::None(), V::Number(m->Value(F::kCog) * 10), "COG not available (3600)");
    return Verdict(S::kPass, V::None(), V::Number(m->Value(F::kCog)), "degrees");
}

SurveyVerdict JudgeSog(const SurveyEvidence& e) {
    const AisMessage* m = Position(e);
    if (m == nullptr) return NoPositionReport();
    if (!m->Available(F::kSog)) {
        return Verdict(S::kWarn, V::None(), V::Number(std::round(m->Value(F::kSog) * 10)), "SOG not available (1023)");
    }
    return Verdict(S::kPass, V::None(), V::Number(m->Value(F::kSog)), "knots");
}

SurveyVerdict JudgeHeading(const SurveyEvidence& e) {
    const AisMessage* m = Position(e);
    if (m == nullptr) return NoPositionReport();
    const V onAir = V::Number(m->Value(F::kHeading));
    if (!m->Available(F::kHeading))
        return Verdict(S::kWarn, V::None(), onAir, "heading 511: no heading sensor is connected");
    return Verdict(S::kPass, V::None(), onAir, "degrees");
}

SurveyVerdict JudgeNavStatus(const SurveyEvidence& e) {
    const V conf = e.read ? V::Number(e.read->navStatus) : V::None();
    const AisMessage* m = Position(e);
    if (m == nullptr) return NoPositionReport();
    if (!ClassAPosition(*m))
        return Verdict(S::kPass, conf, V::None(), "a Class B position report carries no navigational status");
    const V onAir = V::Number(m->Value(F::kNavStatus));
    if (m->Value(F::kNavStatus) == 15) return Verdict(S::kWarn, conf, onAir, "navigational status not defined (15)");
    return Verdict(S::kPass, conf, onAir, "as transmitted");
}

SurveyVerdict JudgeRot(const SurveyEvidence& e) {
    const AisMessage* m = Position(e);
    if (m == nullptr) return NoPositionReport();
    if (!ClassAPosition(*m))
        return Verdict(S::kPass, V::None(), V::None(), "a Class B position report carries no rate of turn");
    if (!m->Available(F::kRot))
        return Verdict(S::kPass, V::None(), V::None(), "rate of turn not available (no sensor), noted");
    return Verdict(S::kPass, V::None(), V::Number(m->Value(F::kRot)), "as transmitted");
}

// ---- 4 voyage -----------------------------------------------------------------------------

// Class B units transmit no voyage data: what was read is all there is to judge.
bool NoVoyageOnAir(const SurveyEvidence& e) {
    return e.own.ClassB() && !e.own.Voyage();
}

SurveyVerdict JudgeDraught(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    const std::string_view text = RecordText(e.read->draught);
    const double draught = std::strtod(std::string(text).c_str(), nullptr);
    const V conf = V::Number(draught);
    if (NoVoyageOnAir(e)) return Verdict(S::kPass, conf, V::None(), "a Class B transmits no draught; as read");
    if (!e.own.Voyage()) return Verdict(S::kNotHeard, conf, V::None(), "no own static report heard");
    const double air = e.own.Voyage()->Value(F::kDraught);
    if (std::fabs(air - draught) > 0.05)
        return Verdict(S::kFail, conf, V::Number(air), "the unit transmits another draught");
    return Verdict(S::kPass, conf, V::Number(air), "metres, transmitted as configured");
}

int CargoDigit(unsigned shipType) {
    const unsigned tens = shipType / 10;
    return (tens == 2 || tens == 4 || tens == 7 || tens == 8) ? static_cast<int>(shipType % 10) : -1;
}

SurveyVerdict JudgeCargo(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    const int mine = CargoDigit(e.read->shipType);
    const V conf = mine < 0 ? V::None() : V::Number(mine);
    const AisMessage* report = StaticWith(e, F::kShipType);
    const std::string shared = "the cargo digit of the ship type, a field shared with 2.5";
    if (report == nullptr) return Verdict(S::kNotHeard, conf, V::None(), "no own static report heard; " + shared);
    const int air = CargoDigit(static_cast<unsigned>(report->Value(F::kShipType)));
    const V onAir = air < 0 ? V::None() : V::Number(air);
    if (conf != onAir) return Verdict(S::kFail, conf, onAir, "the unit transmits another cargo; " + shared);
    if (mine < 0) return Verdict(S::kPass, conf, onAir, "the ship type carries no hazard category; " + shared);
    return Verdict(S::kPass, conf, onAir,
                   (mine == 0 ? "no hazard category given; " : "hazard category as transmitted; ") + shared);
}

std::string Eta(double month, double day, double hour, double minute) {
    char text[24];
    std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", static_cast<int>(month), static_cast<int>(day),
                  static_cast<int>(hour), static_cast<int>(minute));
    return text;
}

SurveyVerdict JudgeDestination(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    const DeviceConfig& r = *e.read;
    const std::string_view etaTime = RecordText(r.etaTime);
    const auto digits = [&](size_t at) {
        return etaTime.size() >= at + 2 ? std::atoi(std::string(etaTime.substr(at, 2)).c_str()) : 0;
    };
    const std::string dest = Utf8(TrimmedEnd(RecordText(r.destination)));
    const std::string eta = Eta(r.etaMonth, r.etaDay, digits(0), digits(2));
    V conf = V::Text(dest + ", ETA " + eta);
    if (NoVoyageOnAir(e))
        return Verdict(S::kPass, std::move(conf), V::None(), "a Class B transmits no voyage data; as read");
    if (!e.own.Voyage()) return Verdict(S::kNotHeard, std::move(conf), V::None(), "no own static report heard");
    const AisMessage& m = *e.own.Voyage();
    const std::string_view airDest = AirText(m.Text(F::kDestination));
    const std::string airEta =
        Eta(m.Value(F::kEtaMonth), m.Value(F::kEtaDay), m.Value(F::kEtaHour), m.Value(F::kEtaMinute));
    V onAir = V::Text(std::string(airDest) + ", ETA " + airEta);
    const std::string_view mine = TrimmedEnd(RecordText(r.destination));
    if (!SixBitCarries(mine)) {
        return Verdict(S::kWarn, std::move(conf), std::move(onAir),
                       "the destination cannot be carried in six-bit text as configured");
    }
    if (mine != airDest || eta != airEta) {
        return Verdict(S::kFail, std::move(conf), std::move(onAir), "the unit transmits another destination or ETA");
    }
    return Verdict(S::kPass, std::move(conf), std::move(onAir), "transmitted as configured");
}

SurveyVerdict JudgeSafetyMessages(const SurveyEvidence& e) {
    std::vector<std::string> heard;
    for (const OnAirText& t : e.air.texts) {
        if (t.mmsi != 0) heard.push_back(t.text);
    }
    if (heard.empty()) return Verdict(S::kNotHeard, V::None(), V::None(), "no safety-related message heard");
    std::string all;
    for (const std::string& t : heard) all += (all.empty() ? "" : "; ") + t;
    return Verdict(S::kPass, V::None(), V::Text(all), std::to_string(heard.size()) + " heard");
}

// ---- 5 performance ------------------------------------------------------------------------

SurveyVerdict JudgeReadData(const SurveyEvidence& e) {
    if (!e.read) return NotRead();
    if (!e.readWhole)
        return Verdict(S::kWarn, V::None(), V::None(),
                       "a reply of the Read did not arrive whole; over the configuration port");
    return Verdict(S::kPass, V::None(), V::None(),
                   "every reply of the Read arrived whole; over the configuration port");
}

SurveyVerdict JudgeSendData(const SurveyEvidence& e) {
    if (e.writeConfirmed)
        return Verdict(S::kPass, V::None(), V::None(),
                       "a Write was confirmed by its read-back; over the configuration port");
    // A unit that stores other values than it was sent is what this item is for.
    if (e.writeShortfall)
        return Verdict(e.writeShortfall->differs ? S::kFail : S::kWarn, V::None(), V::None(),
                       SurveyWriteShortfallText(*e.writeShortfall) + "; over the configuration port");
    return Verdict(S::kWarn, V::None(), V::None(), "no confirmed Write in this survey; over the configuration port");
}

// ---- 6 on air -----------------------------------------------------------------------------

SurveyVerdict JudgeReception(const SurveyEvidence& e) {
    const ReceptionReport& r = e.air.reception;
    if (!r.hasOwnPosition)
        return Verdict(S::kNotHeard, V::None(), V::None(), "no own position: no reception to measure");
    const V onAir =
        V::Fields({{"reports", static_cast<double>(r.reports)}, {"farthestNm", std::round(r.farthestNm * 10) / 10}});
    if (r.reports == 0) return Verdict(S::kWarn, V::None(), onAir, ReceptionSummary(r));
    return Verdict(S::kPass, V::None(), onAir, ReceptionSummary(r));
}

constexpr SurveyItemRow kItems[] = {
    // 1 installation details
    {"1.1", "AIS transponder type", "AIS 设备型号", JudgeTransponder},
    {"1.2", "Type approval certificate", "型式认可证书", nullptr},
    {"1.3", "Initial installation configuration report", "初次安装配置报告", nullptr},
    {"1.4", "Drawings (antenna arrangement, block diagram)", "图纸（天线布置、系统框图）", nullptr},
    {"1.5", "Main source of energy", "主电源", nullptr},
    {"1.6", "Emergency source of energy", "应急电源", nullptr},
    {"1.7", "Battery capacity", "蓄电池容量", nullptr},
    {"1.8", "Pilot plug", "引航员插座", nullptr},
    {"1.9", "120 V AC near the pilot plug", "引航员插座附近的 120 V 交流电源", nullptr},
    // 2 static information
    {"2.1", "MMSI number", "MMSI 号码", JudgeMmsi},
    {"2.2", "IMO number", "IMO 编号", JudgeImo},
    {"2.3", "Radio call sign", "呼号", JudgeCallSign},
    {"2.4", "Name of ship", "船名", JudgeName},
    {"2.5", "Type of ship", "船舶类型", JudgeShipType},
    {"2.6", "Ship length and beam", "船长和船宽", JudgeLengthBeam},
    {"2.7", "Location of the GPS antenna", "GPS 天线位置", JudgeAntenna},
    // 3 dynamic information
    {"3.1", "Ship's position with accuracy and integrity status", "船位、精度和完好性", JudgePosition},
    {"3.2", "Time in UTC", "UTC 时间", JudgeUtc},
    {"3.3", "Course over ground", "对地航向", JudgeCog},
    {"3.4", "Speed over ground", "对地航速", JudgeSog},
    {"3.5", "Heading", "船首向", JudgeHeading},
    {"3.6", "Navigational status", "航行状态", JudgeNavStatus},
    {"3.7", "Rate of turn", "转向率", JudgeRot},
    {"3.8", "Angle of heel, pitch and roll", "横倾、纵倾和横摇角", nullptr},
    // 4 voyage related information
    {"4.1", "Ship's draught", "船舶吃水", JudgeDraught},
    {"4.2", "Hazardous cargo (type)", "危险货物（类型）", JudgeCargo},
    {"4.3", "Destination and ETA", "目的地和预计到达时间", JudgeDestination},
    {"4.4", "Route plan (waypoints)", "航线计划（航路点）", nullptr},
    {"4.5", "Short safety-related messages", "安全相关短消息", JudgeSafetyMessages},
    // 5 performance test
    {"5.1", "Transmitter power", "发射功率", nullptr, S::kNeedsInstrument},
    {"5.2", "Frequency error", "频率误差", nullptr, S::kNeedsInstrument},
    {"5.3", "Receiver sensitivity on both channels", "双信道接收灵敏度", nullptr, S::kNeedsInstrument},
    {"5.4", "Read data from the AIS", "从 AIS 读取数据", JudgeReadData},
    {"5.5", "Send data to the AIS", "向 AIS 发送数据", JudgeSendData},
    {"5.6", "VSWR of the VHF antenna", "VHF 天线驻波比", nullptr, S::kNeedsInstrument},
    // 6 on-air test
    {"6.1", "Reception performance", "接收性能", JudgeReception},
    {"6.2", "Own signal received by another ship or VTS", "他船或 VTS 收到本船信号", nullptr},
    {"6.3", "Polling by VTS", "VTS 询问", nullptr},
};

constexpr SurveySection kSections[] = {
    {'1', "Installation details", "安装情况"},
    {'2', "Static information", "静态信息"},
    {'3', "Dynamic information", "动态信息"},
    {'4', "Voyage related information", "航次相关信息"},
    {'5', "Performance test with a measuring instrument", "使用测量仪器的性能测试"},
    {'6', "On-air test", "空中测试"},
};

}  // namespace

std::string_view SurveyStatusName(SurveyStatus status) {
    switch (status) {
        case S::kPass: return "pass";
        case S::kWarn: return "warn";
        case S::kFail: return "fail";
        case S::kNotHeard: return "not-heard";
        case S::kNeedsInstrument: return "needs-instrument";
        case S::kForInspector: return "for-inspector";
    }
    return "for-inspector";
}

std::string_view SurveyStatusNameZh(SurveyStatus status) {
    switch (status) {
        case S::kPass: return "合格";
        case S::kWarn: return "警告";
        case S::kFail: return "不合格";
        case S::kNotHeard: return "未收到";
        case S::kNeedsInstrument: return "需仪器";
        case S::kForInspector: return "由检验员";
    }
    return "由检验员";
}

std::string SurveyValueText(const SurveyValue& value) {
    const auto number = [](double n) {
        char text[32];
        if (n == std::trunc(n) && std::fabs(n) < 1e15) {
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(n));
        } else {
            std::snprintf(text, sizeof text, "%.6g", n);
        }
        return std::string(text);
    };
    switch (value.kind) {
        case V::Kind::kNone: return {};
        case V::Kind::kNumber: return number(value.number);
        case V::Kind::kText: return value.text;
        case V::Kind::kFields: {
            std::string out;
            for (const auto& [key, n] : value.fields)
                out += (out.empty() ? "" : ", ") + std::string(key) + " " + number(n);
            return out;
        }
    }
    return {};
}

std::span<const SurveyItemRow> SurveyItems() {
    return kItems;
}
std::span<const SurveySection> SurveySections() {
    return kSections;
}

const SurveyItemRow* FindSurveyItem(std::string_view id) {
    for (const SurveyItemRow& row : kItems) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

std::vector<SurveyItemResult> JudgeSurvey(const SurveyEvidence& evidence) {
    std::vector<SurveyItemResult> results;
    for (const SurveyItemRow& row : kItems) {
        SurveyItemResult r{&row, {}};
        if (row.judge != nullptr) {
            r.verdict = row.judge(evidence);
        } else {
            r.verdict.status = row.fixed;
            r.verdict.note = row.fixed == S::kNeedsInstrument ? "needs a measuring instrument"
                             : row.id.starts_with("6.")       ? "another station must confirm it"
                                                              : "for the inspector";
        }
        results.push_back(std::move(r));
    }
    return results;
}

bool AnySurveyFail(const std::vector<SurveyItemResult>& results) {
    return std::any_of(results.begin(), results.end(),
                       [](const SurveyItemResult& r) { return r.verdict.status == S::kFail; });
}

std::vector<std::string> SurveyWaitingFor(const SurveyOwnReports& own, const ReceptionReport& reception) {
    std::vector<std::string> waiting;
    if (!own.Position()) waiting.emplace_back("own position report (3.1-3.7, 6.1)");
    if (!own.StaticHeard()) waiting.emplace_back("own static report (2.1-2.7, 4.1-4.3)");
    if (reception.reports == 0) waiting.emplace_back("reports of other stations (6.1)");
    return waiting;
}
