// Writes the AIS agreement corpus: messages of every supported type with known field values
// (random ones and the edge values), as sentences from our encoder, each decoded again by our
// decoder. One JSON object a line on standard output:
//
//   {"sentences":["!AIVDM,..."],"type":5,"fields":{"mmsi":211000001,"lat":91,...}}
//
// "fields" is what our decoder made of the sentences. The run fails (exit 1, reasons on standard
// error) when that differs from the values the message was built with; ais_oracle.py then holds
// the same sentences against an independent decoder.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ais/ais_decoder.h"
#include "ais/ais_encoder.h"

namespace {

using Rng = std::mt19937_64;

// Every character of the six-bit alphabet, so that each appears somewhere in the corpus.
constexpr std::string_view kAlphabet = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?";

uint64_t Below(Rng& rng, uint64_t n) { return n == 0 ? 0 : rng() % n; }

std::string RandomText(Rng& rng, size_t maxChars) {
    std::string text(Below(rng, maxChars + 1), ' ');
    for (char& c : text) c = kAlphabet[1 + Below(rng, kAlphabet.size() - 1)];
    return text;
}

// What our decoder must give back for a text we sent: it ends at its first '@', and trailing
// spaces go.
std::string Expected(std::string text, size_t maxChars) {
    if (text.size() > maxChars) text.resize(maxChars);
    if (const size_t at = text.find('@'); at != std::string::npos) text.resize(at);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Edge texts: empty, '@'-padded, space-padded, '@' inside, the whole alphabet, full width.
std::string EdgeText(size_t variant, size_t maxChars) {
    switch (variant % 6) {
        case 0: return "";
        case 1: return std::string("SEA@STAR").substr(0, maxChars) + std::string(maxChars, '@');
        case 2: return std::string("AB  ").substr(0, maxChars);
        case 3: return std::string(maxChars, '@');
        case 4: return std::string(kAlphabet.substr((variant / 6 * maxChars) % kAlphabet.size(), maxChars));
        default: return std::string(maxChars, 'W');
    }
}

int64_t SignedIn(Rng& rng, int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(Below(rng, hi - lo + 1)); }

// A raw number for one field: mostly random within what the field means, edges now and then.
int64_t RawFor(const AisFieldRow& row, const AisLayout& layout, Rng& rng, size_t index) {
    const bool edge = index % 4 == 0;
    const size_t e = index / 4;
    switch (row.field) {
        case AisField::kMmsi: {
            if (layout.auxiliary) return 980000000 + static_cast<int64_t>(Below(rng, 10000000));
            const int64_t edges[] = {999999999, 1073741823, 0, 1, 211000001, 970012345};
            int64_t v = edge ? edges[e % 6] : 100000000 + static_cast<int64_t>(Below(rng, 900000000));
            if (layout.type == 24 && AisIsAuxiliaryMmsi(static_cast<uint32_t>(v))) v = 412345678;
            return v;
        }
        case AisField::kPartNumber: return layout.part;
        // The flags that choose the table: the table's own.
        case AisField::kAddressed: return layout.type == 22 ? layout.part : layout.part / 2;
        case AisField::kStructured: return layout.part % 2;
        // Positions in the row's own unit (1/10000 minute, or 1/10 minute for type 27).
        case AisField::kLat: {
            const auto unit = static_cast<int64_t>(row.scale);
            const int64_t edges[] = {91 * unit, -90 * unit, 90 * unit, -1, 0, -30264 * unit / 1000};
            return edge ? edges[e % 6] : SignedIn(rng, -90 * unit, 90 * unit);
        }
        case AisField::kLon: {
            const auto unit = static_cast<int64_t>(row.scale);
            const int64_t edges[] = {181 * unit, -180 * unit, 180 * unit, -1, 0, -122320 * unit / 1000};
            return edge ? edges[e % 6] : SignedIn(rng, -180 * unit, 180 * unit);
        }
        // Speed and course: "not available", the largest below it, 0 and 1.
        case AisField::kSog:
        case AisField::kCog: {
            const int64_t notAvailable = row.notAvailable;
            const int64_t edges[] = {notAvailable, notAvailable - 1, 0, 1};
            return edge ? edges[e % 4] : SignedIn(rng, 0, notAvailable - 1);
        }
        case AisField::kHeading: {
            const int64_t edges[] = {511, 359, 0};
            return edge ? edges[e % 3] : SignedIn(rng, 0, 359);
        }
        case AisField::kSecond: return edge ? 60 + static_cast<int64_t>(e % 4) : SignedIn(rng, 0, 59);
        case AisField::kRot: {
            const int64_t edges[] = {-128, 127, -127, 0, 126, -126};
            return edge ? edges[e % 6] : SignedIn(rng, -126, 126);
        }
        default: break;
    }
    if (row.kind == AisFieldKind::kSigned) {
        const int64_t half = int64_t{1} << (row.width - 1);
        return SignedIn(rng, -half, half - 1);
    }
    const uint64_t top = uint64_t{1} << row.width;
    return edge ? static_cast<int64_t>((e % 2) ? top - 1 : 0) : static_cast<int64_t>(Below(rng, top));
}

struct Built {
    AisMessage message;
    // What the decoder must return for each text field.
    std::string texts[kAisTextFieldCount];
};

Built Build(const AisLayout& layout, Rng& rng, size_t index) {
    Built b;
    b.message.type = layout.type;
    for (const AisFieldRow& row : layout.fields) {
        const auto i = static_cast<size_t>(row.field);
        if (row.kind == AisFieldKind::kData) {
            // No data, the most the table takes, or any length between; any bits.
            const size_t bits = index % 5 == 0 ? (index / 5 % 2) * row.width : Below(rng, row.width + 1);
            std::string bytes((bits + 7) / 8, '\0');
            for (char& c : bytes) c = static_cast<char>(Below(rng, 256));
            b.message.SetData(bytes, bits);
            continue;
        }
        if (row.kind == AisFieldKind::kText || row.kind == AisFieldKind::kTrailingText) {
            const size_t chars = row.width / 6u;
            const std::string text = index % 3 == 0 ? EdgeText(index / 3 + i, chars) : RandomText(rng, chars);
            b.message.SetText(row.field, text);
            b.texts[i] = Expected(text, chars);
            continue;
        }
        b.message.Set(row.field, static_cast<double>(RawFor(row, layout, rng, index + i)) / row.scale);
    }
    return b;
}

void JsonString(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    out += '"';
}

// Compares the decoded message with the built one; reasons to standard error.
size_t Mismatches(const AisLayout& layout, const Built& built, const AisMessage& got) {
    size_t bad = 0;
    for (const AisFieldRow& row : layout.fields) {
        const auto i = static_cast<size_t>(row.field);
        if (!got.Has(row.field)) {
            // A trailing text sent empty (or padding alone) is no text.
            if (row.kind == AisFieldKind::kTrailingText && built.texts[i].empty()) continue;
            std::fprintf(stderr, "type %u: %s missing\n", layout.type, row.name.data());
            ++bad;
        } else if (row.kind == AisFieldKind::kData) {
            if (got.DataText() != built.message.DataText()) {
                std::fprintf(stderr, "type %u: data %s decoded as %s\n", layout.type, built.message.DataText().c_str(),
                             got.DataText().c_str());
                ++bad;
            }
        } else if (i < kAisTextFieldCount) {
            if (got.Text(row.field) != built.texts[i]) {
                std::fprintf(stderr, "type %u: %s \"%s\" decoded as \"%s\"\n", layout.type, row.name.data(),
                             built.texts[i].c_str(), std::string(got.Text(row.field)).c_str());
                ++bad;
            }
        } else if (std::llround(got.Value(row.field) * row.scale) !=
                   std::llround(built.message.Value(row.field) * row.scale)) {
            std::fprintf(stderr, "type %u: %s %.9g decoded as %.9g\n", layout.type, row.name.data(),
                         built.message.Value(row.field), got.Value(row.field));
            ++bad;
        }
    }
    return bad;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t perLayout = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    Rng rng(20261216);
    AisDecoder decoder;
    size_t messages = 0, sentences = 0, bad = 0;
    for (const AisLayout& layout : AisLayouts()) {
        for (size_t index = 0; index < perLayout; ++index) {
            const Built built = Build(layout, rng, index);
            AisEnvelope envelope;
            envelope.origin = index % 5 == 0 ? AisOrigin::kOwn : AisOrigin::kHeard;
            envelope.channel = index % 2 ? 'B' : 'A';
            envelope.sequenceId = static_cast<int>(index % 10);
            envelope.talker = index % 7 == 3 ? "BS" : "AI";
            const std::vector<std::string> lines = EncodeAisSentences(built.message, envelope);
            if (lines.empty()) {
                std::fprintf(stderr, "type %u: could not encode\n", layout.type);
                ++bad;
                continue;
            }
            AisMessage got;
            AisResult result = AisResult::kNotAis;
            for (const std::string& line : lines) result = decoder.Decode(line, got);
            if (result != AisResult::kMessage || got.type != layout.type || got.origin != envelope.origin) {
                std::fprintf(stderr, "type %u: %s\n", layout.type, std::string(AisResultName(result)).c_str());
                ++bad;
                continue;
            }
            bad += Mismatches(layout, built, got);

            std::string json = "{\"sentences\":[";
            for (size_t k = 0; k < lines.size(); ++k) {
                if (k) json += ',';
                JsonString(json, lines[k]);
            }
            char number[64];
            std::snprintf(number, sizeof number, "],\"type\":%u,\"bits\":%u,\"fields\":{", got.type, got.bits);
            json += number;
            bool first = true;
            for (const AisFieldRow& row : layout.fields) {
                if (!got.Has(row.field)) continue;
                if (!first) json += ',';
                first = false;
                JsonString(json, row.name);
                json += ':';
                if (row.kind == AisFieldKind::kData) {
                    JsonString(json, got.DataText());
                } else if (static_cast<size_t>(row.field) < kAisTextFieldCount) {
                    JsonString(json, got.Text(row.field));
                } else {
                    std::snprintf(number, sizeof number, "%.17g", got.Value(row.field));
                    json += number;
                }
            }
            json += "}}\n";
            std::fputs(json.c_str(), stdout);
            ++messages;
            sentences += lines.size();
        }
    }
    std::fprintf(stderr, "ais_corpus: %zu messages in %zu sentences, %zu round-trip mismatches\n", messages,
                 sentences, bad);
    return bad == 0 ? 0 : 1;
}
