// The record's JSON, written and read back: what a file may hold, and every problem named with
// its field.
#include <gtest/gtest.h>

#include <cstring>

#include "codec/record_json.h"
#include "scratch_dir.h"
#include "sim/sim_unit.h"

namespace {

using Json = nlohmann::ordered_json;

// The unit's record goes to JSON, back to edits and onto an empty record, which must then match
// the unit in the compared fields.
TEST(RecordJson, AReadFileFeedsAWriteUnchanged) {
    DeviceConfig unit = DefaultSimConfig();
    std::strcpy(unit.name, "\xBA\xA3\xD0\xC7");  // 海星
    const RecordEdits read = EditsFromJsonText(JsonLine(DeviceToJson(unit)));
    ASSERT_TRUE(read.ok()) << read.problems.front().message;
    // The count equals the writable fields although the JSON comes from a whole record: a
    // read-only key gives neither an edit nor a problem.
    EXPECT_EQ(read.edits.size(), kWritableFields.size()) << "only the writable fields become edits";

    DeviceConfig other;  // nothing in common with the unit
    ApplyEdits(read.edits, other);
    // DifferingFields gives a bit set with one bit for a field, so zero means that none differ.
    EXPECT_EQ(DifferingFields(unit, other), FieldSet{0});
    EXPECT_STREQ(other.name, unit.name);
    EXPECT_STREQ(other.version, "") << "the unit's version is a fact about it, not something to write";
}

// The edits form a list that is applied from front to back. A repeated key is no problem: mmsi is
// set to 1 and then to 2, so 2 stays.
TEST(RecordJson, EditsKeepTheDocumentsOrderSoALaterKeyWins) {
    const RecordEdits read = EditsFromJsonText(R"({"mmsi": 1, "name": "A", "draught": "5.2", "mmsi": 2})");
    ASSERT_TRUE(read.ok());
    DeviceConfig d;
    ApplyEdits(read.edits, d);
    EXPECT_EQ(d.mmsi, 2u);
    EXPECT_STREQ(d.name, "A");
    EXPECT_STREQ(d.draught, "") << "read-only fields are ignored";
}

// Each document must give exactly the listed problems in the document's order. A problem of the
// document as a whole has an empty key.
TEST(RecordJson, EveryProblemIsNamedWithItsKeyAndNoEditsAreGiven) {
    struct Case {
        const char* document;
        std::vector<std::pair<std::string, EditProblemKind>> problems;  // key, kind, in order
    };
    using K = EditProblemKind;
    // A number must be written as an integer, so 3.0 is as wrong as 3.5. Text limits count code
    // page 936 bytes: eleven Chinese characters take 22, over the 20 of name. In the last case
    // persons is read-only, so its value is not looked at.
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
        {R"({"callSign": "A\nB"})", {{"callSign", K::kNotEncodable}}},
        {R"({"MMSI": 1})", {{"MMSI", K::kUnknownKey}}},
        {R"({"imo": "x", "colour": 1, "dimB": 512, "name": "OK", "persons": "any value"})",
         {{"imo", K::kWrongType}, {"colour", K::kUnknownKey}, {"dimB", K::kOutOfBounds}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const RecordEdits read = EditsFromJsonText(c.document);
        // One problem withholds all edits. The last case holds a valid name, and even that is not
        // handed out.
        EXPECT_TRUE(read.edits.empty());
        // The loop below indexes both lists by the same i, so a difference in length has to end
        // the test here.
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

// Both texts fill their fields exactly: ten characters of two bytes make 20, and the call sign has
// 7.
TEST(RecordJson, TextsAreHeldInCodePage936UpToTheByteLimit) {
    const RecordEdits read = EditsFromJsonText(R"({"name": "一二三四五六七八九十", "callSign": "BX1234Z"})");
    ASSERT_TRUE(read.ok()) << read.problems.front().message;
    DeviceConfig d;
    ApplyEdits(read.edits, d);
    // strlen leaves out the terminator, so the array behind name needs at least 21 bytes.
    EXPECT_EQ(std::strlen(d.name), 20u);
    EXPECT_STREQ(d.callSign, "BX1234Z");
}

TEST(RecordJson, FilesThatCannotBeReadOrAreTooLargeAreProblemsOfTheWhole) {
    CScratchDir dir("velmor-record-json");
    // With an empty path the file names below would be relative to the working directory, and
    // big.json would be written there.
    ASSERT_FALSE(dir.Path().empty());
    const RecordEdits missing = EditsFromJsonFile((dir.Path() / "missing.json").string());
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_EQ(missing.problems[0].kind, EditProblemKind::kUnreadable);

    const std::string big = (dir.Path() / "big.json").string();
    FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // 1 << 20 is 1048576, so the file is one byte longer than 1 MiB.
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
    // The false argument turns off exceptions: invalid text gives a discarded value, which is not
    // an object, and the next check prints the text.
    const Json back = Json::parse(text, nullptr, false);
    ASSERT_TRUE(back.is_object()) << text;
    // The byte FF has no character in code page 936. It becomes U+FFFD, which is EF BF BD in
    // UTF-8, and the letters before it are kept.
    EXPECT_EQ(back.value("destination", ""), "PORT\xEF\xBF\xBD");
}

}  // namespace
