// The record's JSON, written and read back: what a file may hold, and every problem named with
// its field.
#include <gtest/gtest.h>

#include <cstring>

#include "text/record_json.h"
#include "support/scratch_dir.h"
#include "sim/sim_unit.h"

namespace {

using Json = nlohmann::ordered_json;

// The round trip goes from a record to one line of JSON, from there to edits, and from the edits
// onto an empty record. The name starts as code page 936 bytes, becomes UTF-8 in the JSON and must
// come back as the same four bytes.
TEST(RecordJson, AReadFileFeedsAWriteUnchanged) {
    DeviceConfig unit = DefaultSimConfig();
    std::strcpy(unit.name, "\xBA\xA3\xD0\xC7");  // 海星
    const RecordEdits read = EditsFromJsonText(JsonLine(DeviceToJson(unit)));
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list of problems.
    ASSERT_TRUE(read.ok()) << read.problems.front().message;
    EXPECT_EQ(read.edits.size(), kWritableFields.size()) << "only the writable fields become edits";

    DeviceConfig other;  // nothing in common with the unit
    ApplyEdits(read.edits, other);
    // The result is a set with one bit for each differing field, so zero means that the edits
    // alone carried over all the writable fields.
    EXPECT_EQ(DifferingFields(unit, other), FieldSet{0});
    EXPECT_STREQ(other.name, unit.name);
    EXPECT_STREQ(other.version, "") << "the unit's version is a fact about it, not something to write";
}

// The document gives mmsi as 1 and then as 2, and the record must end with 2. The draught raises
// no problem, yet its value does not reach the record.
TEST(RecordJson, EditsKeepTheDocumentsOrderSoALaterKeyWins) {
    const RecordEdits read = EditsFromJsonText(R"({"mmsi": 1, "name": "A", "draught": "5.2", "mmsi": 2})");
    ASSERT_TRUE(read.ok());
    DeviceConfig d;
    ApplyEdits(read.edits, d);
    EXPECT_EQ(d.mmsi, 2u);
    EXPECT_STREQ(d.name, "A");
    EXPECT_STREQ(d.draught, "") << "read-only fields are ignored";
}

TEST(RecordJson, EveryProblemIsNamedWithItsKeyAndNoEditsAreGiven) {
    // An empty key stands for a problem of the document as a whole, which no single field can be
    // blamed for.
    struct Case {
        const char* document;
        std::vector<std::pair<std::string, EditProblemKind>> problems;  // key, kind, in order
    };
    using K = EditProblemKind;
    // Several values sit just past a limit: 1000000000 is one over the highest MMSI, the 21
    // letters are one byte over the name's 20, and the eleven Chinese characters take 22 bytes. In
    // the raw strings, \n reaches the parser as a JSON escape and only then becomes a newline. The
    // last case mixes three bad fields with a good name and a read-only field whose value is not
    // checked.
    const Case cases[] = {
        {"{\"mmsi\": 1", {{"", K::kNotJson}}},
        {"[1, 2]", {{"", K::kNotJson}}},
        {"\"mmsi\"", {{"", K::kNotJson}}},
        {R"({"mmsi": "413"})", {{"mmsi", K::kWrongType}}},
        {R"({"mmsi": 1000000000})", {{"mmsi", K::kOutOfBounds}}},
        {R"({"dimA": -1})", {{"dimA", K::kOutOfBounds}}},
        {R"({"shipType": 3.5})", {{"shipType", K::kWrongType}}},
        {R"({"shipType": 3.0})", {{"shipType", K::kWrongType}}},
        {R"({"txSwitch": true})", {{"txSwitch", K::kWrongType}}},
        {R"({"groupId": null})", {{"groupId", K::kWrongType}}},
        {R"({"name": 7})", {{"name", K::kWrongType}}},
        {R"({"name": "ABCDEFGHIJKLMNOPQRSTU"})", {{"name", K::kTooLong}}},
        {R"({"name": "一二三四五六七八九十百"})", {{"name", K::kTooLong}}},
        {R"({"callSign": "🚢"})", {{"callSign", K::kNotEncodable}}},
        {R"({"callSign": "A\nB"})", {{"callSign", K::kNotSendable}}},
        {R"({"name": "A,999", "callSign": "B^7"})", {{"name", K::kNotSendable}, {"callSign", K::kNotSendable}}},
        {R"({"dimA": -0})", {{"dimA", K::kOutOfBounds}}},
        {R"({"MMSI": 1})", {{"MMSI", K::kUnknownKey}}},
        {R"({"imo": "x", "colour": 1, "dimB": 512, "name": "OK", "persons": "any value"})",
         {{"imo", K::kWrongType}, {"colour", K::kUnknownKey}, {"dimB", K::kOutOfBounds}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const RecordEdits read = EditsFromJsonText(c.document);
        // One bad field discards the good ones too: the last case has a valid name and still gives
        // no edits, so a file is not applied in part.
        EXPECT_TRUE(read.edits.empty());
        // This has to be fatal, because the loop below indexes both lists by the expected count.
        ASSERT_EQ(read.problems.size(), c.problems.size());
        for (size_t i = 0; i < c.problems.size(); ++i) {
            EXPECT_EQ(read.problems[i].key, c.problems[i].first);
            EXPECT_EQ(read.problems[i].kind, c.problems[i].second);
            // The message starts with the key, so one box can list them all.
            if (!c.problems[i].first.empty()) {
                EXPECT_NE(read.problems[i].message.find(c.problems[i].first), std::string::npos) << read.problems[i].message;
            }
        }
    }
}

// The sentences have no escape: a character that would end the field is refused in both texts,
// by every way in (a file, --set, a plan's cell), naming the field and the character.
TEST(RecordJson, TextsRefuseWhatWouldEndTheirFieldOnTheLine) {
    for (const WritableFieldId id : {kFieldName, kFieldCallSign}) {
        const WritableField& field = Writable(id);
        // Each character is put between two harmless ones, as in "A,9", so the refusal can only
        // come from that character.
        for (const char c : std::string(",*$!\\^~\n\x7F")) {
            const std::string text = std::string("A") + c + "9";
            SCOPED_TRACE(std::string(field.key) + " " + text);
            FieldEdit edit;
            const std::optional<EditProblem> typed = EditFromDecimalText(field, text, edit);
            ASSERT_TRUE(typed.has_value());
            EXPECT_EQ(typed->kind, EditProblemKind::kNotSendable);
            // A printable character is quoted as itself, so a comma in the name gives a message
            // starting "name: ','". The newline and 0x7F cannot be shown that way and are given by
            // their hexadecimal code. Calling rfind with position 0 tests for a prefix.
            const std::string named = c >= 0x20 && c != 0x7F ? std::string("'") + c + "'" : "control character 0x";
            EXPECT_EQ(typed->message.rfind(std::string(field.key) + ": " + named, 0), 0u) << typed->message;
            // A list holding one pair whose first part is a string makes a JSON object with that
            // key, not an array.
            const RecordEdits file = EditsFromJson(Json{{std::string(field.key), text}});
            ASSERT_EQ(file.problems.size(), 1u);
            EXPECT_EQ(file.problems[0], *typed);
        }
        // Full-width punctuation, and Chinese characters whose second byte is 0x5C or 0x7E, go.
        for (const char* text : {"星，～", "＊乗", "O'BR-2"}) {
            SCOPED_TRACE(text);
            FieldEdit edit;
            const std::optional<EditProblem> p = EditFromUtf8(field, text, edit);
            EXPECT_FALSE(p.has_value()) << p->message;
        }
    }
    FieldEdit edit;
    ASSERT_FALSE(EditFromUtf8(Writable(kFieldName), "乗", edit).has_value());
    // The edit holds code page 936 bytes, and the second one here equals the backslash refused
    // above. The check must therefore go by whole characters, since a byte-by-byte search would
    // refuse this name.
    EXPECT_EQ(edit.gbk, "\x81\x5C");
}

// A refusal quotes the value as typed and says why, so it never contradicts itself.
TEST(RecordJson, RefusalsQuoteTheNumberAsTyped) {
    // A null typed or json skips that way in. "-000" and "0512" have no JSON form, as JSON allows
    // no leading zeros.
    struct Case {
        const char* field;
        const char* typed;  // --set, a plan's cell
        const char* json;   // a file's value, when it differs
        const char* message;
    };
    // 18446744073709551616 is 2 to the power of 64, one more than an unsigned 64-bit integer
    // holds, so its message does not repeat the digits. 1e2 equals 100, which is within 0..255,
    // and is refused for its spelling alone.
    const Case cases[] = {
        {"dimA", "-0", "-0", "dimA: -0 is out of bounds (0..511): a minus sign is not allowed"},
        {"dimA", "-000", nullptr, "dimA: -000 is out of bounds (0..511): a minus sign is not allowed"},
        {"dimA", "-5", "-5", "dimA: -5 is out of bounds (0..511)"},
        {"dimA", "0512", nullptr, "dimA: 0512 is out of bounds (0..511)"},
        {"dimA", nullptr, "512", "dimA: 512 is out of bounds (0..511)"},
        {"txSwitch", "-0", "-0", "txSwitch: -0 is out of bounds (0 or 1): a minus sign is not allowed"},
        {"imo", "00000000000000000000001000000000", nullptr, "imo: 00000000000000000000001000000000 is out of bounds (0..999999999)"},
        {"imo", nullptr, "18446744073709551616", "imo: the number is out of bounds (0..999999999)"},
        {"shipType", nullptr, "3.0", "shipType: wants a whole number written without a point or an exponent (0..255)"},
        {"shipType", nullptr, "1e2", "shipType: wants a whole number written without a point or an exponent (0..255)"},
    };
    for (const Case& c : cases) {
        // The lookup's result is used without a check, so each field named in the table must be a
        // writable one.
        const WritableField& field = *FindWritableField(c.field);
        FieldEdit edit;
        if (c.typed != nullptr) {
            SCOPED_TRACE(std::string("typed ") + c.typed);
            const std::optional<EditProblem> p = EditFromDecimalText(field, c.typed, edit);
            ASSERT_TRUE(p.has_value());
            EXPECT_EQ(p->message, c.message);
        }
        if (c.json != nullptr) {
            SCOPED_TRACE(std::string("JSON ") + c.json);
            // The number is pasted in as text, because building it as a Json value would lose the
            // spelling under test, such as "-0" or "1e2".
            const RecordEdits read = EditsFromJsonText("{\"" + std::string(c.field) + "\": " + c.json + "}");
            ASSERT_EQ(read.problems.size(), 1u);
            EXPECT_EQ(read.problems[0].message, c.message);
        }
    }
}

// Ten Chinese characters at two bytes each fill the name's 20 bytes exactly. The limit counts
// these bytes and not those of the UTF-8 text, which would be 30.
TEST(RecordJson, TextsAreHeldInCodePage936UpToTheByteLimit) {
    const RecordEdits read = EditsFromJsonText(R"({"name": "一二三四五六七八九十", "callSign": "BX1234Z"})");
    ASSERT_TRUE(read.ok()) << read.problems.front().message;
    DeviceConfig d;
    ApplyEdits(read.edits, d);
    EXPECT_EQ(std::strlen(d.name), 20u);
    EXPECT_STREQ(d.callSign, "BX1234Z");
}

std::string Repeated(std::string_view text, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += text;
    return out;
}

// A record is one flat object; a document nested deeper than any record is refused as a whole,
// however deep it goes, without ending the program. Brackets inside a string are text.
TEST(RecordJson, NestingDeeperThanAnyRecordIsRefusedWhileParsing) {
    // The record object holding `levels - 1` arrays under "version" (ignored when allowed).
    const auto nested = [](size_t levels, bool closed = true) {
        // The record object counts as the first level, so nested(64) holds 63 arrays. Levels must
        // be at least 2: with 1 no value would follow the colon, and with 0 the unsigned
        // subtraction would wrap.
        const std::string open = "{\"version\": " + std::string(levels - 1, '[');
        return closed ? open + std::string(levels - 1, ']') + ", \"mmsi\": 1}" : open;
    };
    const struct {
        const char* label;
        std::string document;
        bool refused;
    } cases[] = {
        {"64 deep, the most allowed", nested(64), false},
        {"65 deep", nested(65), true},
        {"100000 deep", nested(100000), true},
        {"100000 deep and never closed", nested(100000, false), true},
        {"objects 100000 deep", Repeated("{\"a\": ", 100000) + "1" + std::string(100000, '}'), true},
        {"brackets in a string", "{\"version\": \"" + std::string(100000, '[') + "\", \"mmsi\": 1}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const RecordEdits read = EditsFromJsonText(c.document);
        if (!c.refused) {
            // The arrays and the long string sit under the ignored version key, so mmsi is the one
            // edit left.
            ASSERT_TRUE(read.ok()) << read.problems[0].message;
            ASSERT_EQ(read.edits.size(), 1u);
            EXPECT_EQ(read.edits[0].number, 1u);
            continue;
        }
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_EQ(read.problems[0].kind, EditProblemKind::kNotJson);
        // The document that is never closed must give this same message, so the depth has to be
        // noticed before the parser reaches the missing end.
        EXPECT_EQ(read.problems[0].message, "nested more than 64 deep, not a record");
        EXPECT_TRUE(read.edits.empty());
    }
}

TEST(RecordJson, FilesThatCannotBeReadOrAreTooLargeAreProblemsOfTheWhole) {
    ScratchDir dir("velmor-record-json");
    // With an empty path the files named below would land in the working directory.
    ASSERT_FALSE(dir.Path().empty());
    const RecordEdits missing = EditsFromJsonFile((dir.Path() / "missing.json").string());
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_EQ(missing.problems[0].kind, EditProblemKind::kUnreadable);

    const std::string big = (dir.Path() / "big.json").string();
    FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // This is 1048577 bytes, one more than 1 MiB. The file can be opened, so its problem is
    // kNotJson and not the missing file's kUnreadable.
    const std::string spaces((1 << 20) + 1, ' ');
    std::fwrite(spaces.data(), 1, spaces.size(), f);
    std::fclose(f);
    const RecordEdits tooBig = EditsFromJsonFile(big);
    ASSERT_EQ(tooBig.problems.size(), 1u);
    EXPECT_EQ(tooBig.problems[0].kind, EditProblemKind::kNotJson);
}

TEST(RecordJson, BytesThatAreNotCodePage936StillGiveValidJson) {
    DeviceConfig d;
    std::strcpy(d.destination, "PORT\xFF");
    const std::string text = JsonLine(DeviceToJson(d));
    // With exceptions turned off, a failed parse returns a discarded value, which is_object()
    // reports as false.
    const Json back = Json::parse(text, nullptr, false);
    ASSERT_TRUE(back.is_object()) << text;
    // The byte 0xFF stands for no character in code page 936 and comes out as U+FFFD, three bytes
    // in UTF-8. Copied unchanged, it would make the line invalid UTF-8, which the parser rejects.
    EXPECT_EQ(back.value("destination", ""), "PORT\xEF\xBF\xBD");
}

}  // namespace
