// Writes a plain NMEA file of real-shaped AIS traffic for the replay benchmark
// (bench/replay_vs_gpsdecode.sh): a busy harbour's worth of ships, each sending position reports
// (types 1, 2, 3 from Class A, 18 from Class B) far more often than its static reports (type 5 in
// two sentences, type 24 parts A and B), the unit's own reports (!AIVDO), and a few other
// sentences (GPS fixes, a text). Made with our own encoder, from a fixed seed: the same file each
// time. Each ship sends a position report first, in turn, so that the file holds every one of them.
//
//   ais_traffic_gen SENTENCES [SHIPS] > file.nmea        (SHIPS: 400 unless given)
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "ais/ais_encoder.h"
#include "protocol/framing.h"

namespace {

using F = AisField;

// One simulated station. Position changes during the run; the other fields stay as MakeShips()
// drew them, so a ship's reports agree with each other.
struct Ship {
    uint32_t mmsi;
    bool classB;
    double lat, lon, sog, cog;
    std::string name, callSign, destination;
};

// The bounds of `pick` and `port` in MakeShips() are the last indexes of these tables: 0..7 for
// names and MMSI prefixes, 0..5 for ports. Change a table's length and its bound together.
constexpr const char* kNames[] = {"ZHE YU", "HAI XING", "COSCO STAR", "DONG FANG", "JIN HAI", "MIN RONG", "YANG MING", "HUA NAN"};
constexpr const char* kPorts[] = {"SHANGHAI", "NINGBO", "QINGDAO", "XIAMEN", "BUSAN", "SINGAPORE"};
constexpr uint32_t kMids[] = {412, 413, 414, 477, 440, 563, 636, 538};

std::vector<Ship> MakeShips(std::mt19937& rng, size_t count) {
    std::uniform_real_distribution<double> lat(30.6, 31.6), lon(121.2, 122.6), sog(0, 22), cog(0, 359.9);
    std::uniform_int_distribution<uint32_t> serial(0, 999'999), pick(0, 7), port(0, 5);
    std::vector<Ship> ships;
    std::unordered_set<uint32_t> taken;
    for (size_t i = 0; i < count; ++i) {
        Ship s;
        // Each MMSI once: a busy port's count is the count of its ships.
        do {
            s.mmsi = kMids[pick(rng)] * 1'000'000 + serial(rng);
        } while (!taken.insert(s.mmsi).second);
        s.classB = i % 4 == 3;
        s.lat = lat(rng);
        s.lon = lon(rng);
        s.sog = std::round(sog(rng) * 10) / 10;
        s.cog = std::round(cog(rng) * 10) / 10;
        s.name = std::string(kNames[pick(rng)]) + " " + std::to_string(100 + i);
        s.callSign = "B" + std::to_string(1000 + i);
        s.destination = kPorts[port(rng)];
        ships.push_back(std::move(s));
    }
    return ships;
}

// Serves both classes: types 1 to 3 and 18 differ here only in the navigation status, which type
// 18 has no field for.
AisMessage PositionOf(const Ship& s, uint8_t type, int second) {
    AisMessage m;
    m.type = type;
    m.Set(F::kMmsi, s.mmsi);
    // AIS carries positions in 1/10000 minute, which is 1/600000 degree; rounding to that step
    // first gives the encoder a value it can represent.
    m.Set(F::kLat, std::round(s.lat * 600000) / 600000);
    m.Set(F::kLon, std::round(s.lon * 600000) / 600000);
    m.Set(F::kSog, s.sog);
    m.Set(F::kCog, s.cog);
    m.Set(F::kHeading, std::round(s.cog));
    m.Set(F::kSecond, second);
    if (type != 18) m.Set(F::kNavStatus, s.sog < 0.5 ? 5 : 0);
    return m;
}

AisMessage StaticOf(const Ship& s) {
    AisMessage m;
    m.type = 5;
    m.Set(F::kMmsi, s.mmsi);
    // Derived from the MMSI, so a ship repeats the same number without storing it: 412345678 gives
    // 9000000 + 346090 = 9346090. The result keeps seven digits.
    m.Set(F::kImo, 9'000'000 + s.mmsi % 999'999);
    m.SetText(F::kCallSign, s.callSign);
    m.SetText(F::kName, s.name);
    m.Set(F::kShipType, 70);
    m.Set(F::kToBow, 120);
    m.Set(F::kToStern, 30);
    m.Set(F::kToPort, 12);
    m.Set(F::kToStarboard, 10);
    m.Set(F::kEpfd, 1);
    m.Set(F::kEtaMonth, 12);
    m.Set(F::kEtaDay, 20);
    m.Set(F::kEtaHour, 8);
    m.Set(F::kEtaMinute, 30);
    m.Set(F::kDraught, 8.4);
    m.SetText(F::kDestination, s.destination);
    return m;
}

// Part 0 has the name, part 1 the type, vendor, call sign and size. Both carry the MMSI, which is
// what lets a reader join them.
AisMessage PartOf(const Ship& s, int part) {
    AisMessage m;
    m.type = 24;
    m.Set(F::kMmsi, s.mmsi);
    m.Set(F::kPartNumber, part);
    if (part == 0) {
        m.SetText(F::kName, s.name);
    } else {
        m.Set(F::kShipType, 37);
        m.SetText(F::kVendorId, "SRT");
        m.SetText(F::kCallSign, s.callSign);
        m.Set(F::kToBow, 8);
        m.Set(F::kToStern, 4);
        m.Set(F::kToPort, 2);
        m.Set(F::kToStarboard, 2);
    }
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    const long long wanted = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    const long long shipCount = argc > 2 ? std::atoll(argv[2]) : 400;
    if (wanted <= 0 || shipCount <= 0 || shipCount > 1'000'000) {
        std::fprintf(stderr, "usage: ais_traffic_gen SENTENCES [SHIPS] > FILE\n");
        return 64;
    }
    std::mt19937 rng(20261217);
    std::vector<Ship> ships = MakeShips(rng, static_cast<size_t>(shipCount));
    Ship own{412345678, true, 31.2401, 121.4902, 0.2, 127.5, "VELMOR TEST", "BX123", "SHANGHAI"};
    std::uniform_int_distribution<size_t> whichShip(0, ships.size() - 1);
    std::uniform_int_distribution<int> roll(0, 999);
    std::uniform_real_distribution<double> drift(-0.0004, 0.0004);

    std::string out;
    out.reserve(1 << 20);
    long long written = 0;
    int sequence = 0;
    int second = 0;
    const auto emit = [&](const std::vector<std::string>& sentences) {
        for (const std::string& s : sentences) {
            out += s;
            ++written;
        }
        if (out.size() > (1 << 20) - 512) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    };
    // Every ship once, in turn, before the traffic of chance.
    for (size_t i = 0; i < ships.size() && written < wanted; ++i) {
        AisEnvelope envelope;
        envelope.channel = (written & 1) != 0 ? 'B' : 'A';
        emit(EncodeAisSentences(PositionOf(ships[i], ships[i].classB ? 18 : 1, static_cast<int>(i % 60)), envelope));
    }
    while (written < wanted) {
        second = (second + 1) % 60;
        const int r = roll(rng);
        AisEnvelope envelope;
        envelope.channel = (written & 1) != 0 ? 'B' : 'A';
        if (r < 6) {
            // The unit's own Class B report.
            envelope.origin = AisOrigin::kOwn;
            emit(EncodeAisSentences(PositionOf(own, 18, second), envelope));
        } else if (r < 12) {
            emit({Framed("$GPRMC,074104.00,A,3114.4060,N,12129.4120,E,0.2,127.5,171226,,,A", "\r\n")});
        } else if (r < 14) {
            emit({Framed("$AITXT,01,01,21,AIS: internal GNSS in use", "\r\n")});
        } else {
            Ship& s = ships[whichShip(rng)];
            s.lat += drift(rng);
            s.lon += drift(rng);
            if (r < 60) {
                // Static reports: a type 5 in two sentences, or a Class B's parts A and B.
                envelope.sequenceId = sequence;
                sequence = (sequence + 1) % 10;
                if (s.classB) {
                    emit(EncodeAisSentences(PartOf(s, 0), envelope));
                    emit(EncodeAisSentences(PartOf(s, 1), envelope));
                } else {
                    emit(EncodeAisSentences(StaticOf(s), envelope));
                }
            } else {
                const uint8_t type = s.classB ? 18 : static_cast<uint8_t>(1 + r % 3);
                emit(EncodeAisSentences(PositionOf(s, type, second), envelope));
            }
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 74;
}
