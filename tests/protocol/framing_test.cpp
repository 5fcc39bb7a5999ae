/*
 * Pins the lowest layer of the text protocol: the XOR checksum, the framing that appends it, and
 * the reading of one field by its number. Framed has to give the same text as FrameSentence, which
 * works in place on a buffer. Field numbers start at 0 with the header, both for LocateField,
 * which gives a position and length inside the line, and for ReadNumberField, which gives a value
 * or an error. SplitFields is held to LocateField's answers slot by slot.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/framing.h"
#include "protocol/sentences.h"

namespace {

// For "$ECAIQ,SSD" the running XOR is 0x73 after the comma; the two S cancel each other and D
// (0x44) turns it into 0x37. A lone "$" and an empty text leave nothing to XOR and give 0.
TEST(NmeaChecksum, XorsEverythingAfterTheDollar) {
    EXPECT_EQ(NmeaChecksum("$ECAIQ,SSD"), 0x37);
    EXPECT_EQ(NmeaChecksum("$ECAIQ,VSD"), 0x32);
    EXPECT_EQ(NmeaChecksum("$"), 0);
    EXPECT_EQ(NmeaChecksum(""), 0);
}

TEST(NmeaChecksum, EveryQueryOfTheBurstCarriesItsOwnChecksum) {
    for (std::string_view q : kQueryBurst) {
        SCOPED_TRACE(std::string(q));
        const size_t star = q.find('*');
        // These two checks must stop the test on failure, since the substr and stoi calls below
        // would throw on a query without its star or digits.
        ASSERT_NE(star, std::string_view::npos);
        ASSERT_EQ(q.size(), star + 4) << "two digits and one line feed after '*'";
        EXPECT_EQ(q.back(), '\n');
        // The star belongs to neither side: the sum covers the text before it, and the two digits
        // after it are read as hexadecimal.
        EXPECT_EQ(std::stoi(std::string(q.substr(star + 1, 2)), nullptr, 16), NmeaChecksum(q.substr(0, star)));
    }
}

// The one framing the tests and the simulated unit share: the digits FrameSentence writes, which
// LineChecksum takes as good, with whatever line end is asked for.
TEST(Framed, AddsTheChecksumAsTheToolDoes) {
    EXPECT_EQ(Framed("$ECAIQ,SSD", "\n"), "$ECAIQ,SSD*37\n");
    EXPECT_EQ(Framed("$AA"), "$AA*00");
    // The leading "!" is left out of the sum just as "$" is, so J (0x4A) is the sole character
    // counted.
    EXPECT_EQ(Framed("!J", "\r\n"), "!J*4A\r\n");
    for (const char* body : {"$PAMC,R,MID,412345678,009123456", "!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0", "$"}) {
        SCOPED_TRACE(body);
        // FrameSentence extends the text already in the buffer, so the body is copied in first and
        // the size passed is that of the whole array, not of the text.
        char buf[kSentenceBufferSize] = {};
        std::snprintf(buf, sizeof buf, "%s", body);
        FrameSentence(buf, sizeof buf, "\r\n");
        EXPECT_EQ(Framed(body, "\r\n"), buf);
        EXPECT_EQ(LineChecksum(Framed(body, "\r\n")), ChecksumState::kGood);
    }
}

TEST(FrameSentence, WritesTwoUpperCaseDigitsWithLeadingZero) {
    char buf[kSentenceBufferSize] = "$ECAIQ,SSD";
    // The returned length counts the line feed but not the terminator: 10 characters of body, 3 of
    // checksum and 1 line feed make 14.
    EXPECT_EQ(FrameSentence(buf, sizeof buf), 14u);
    EXPECT_STREQ(buf, "$ECAIQ,SSD*37\n");

    char low[kSentenceBufferSize] = "$AA";  // 'A' ^ 'A' = 0
    FrameSentence(low, sizeof low, "\r\n");
    EXPECT_STREQ(low, "$AA*00\r\n");

    char hex[kSentenceBufferSize] = "$J";  // 0x4A
    FrameSentence(hex, sizeof hex);
    EXPECT_STREQ(hex, "$J*4A\n");
}

struct FieldCase {
    const char* line;
    int n;
    const char* expected;
};

TEST(LocateField, CountsCommasAndStarsAlike) {
    const FieldCase cases[] = {
        {"$PAMC,Q,MID,0,*3E", 0, "$PAMC"},
        {"$PAMC,Q,MID,0,*3E", 1, "Q"},
        {"$PAMC,Q,MID,0,*3E", 2, "MID"},
        {"$PAMC,Q,MID,0,*3E", 3, "0"},
        {"$PAMC,Q,MID,0,*3E", 4, ""},
        {"$PAMC,Q,MID,0,*3E", 5, "3E"},
        {"$PAMC,R,MID*4A\r", 2, "MID"},    // field closed by '*'
        {"$PAMC,R,MID*4A\r", 3, "4A\r"},   // checksum field runs to the end
        {"$PAMC,R,MID*4A\r", 9, ""},       // past the last separator
        {"", 0, ""},
        {"", 3, ""},
        {",,", 1, ""},
        {"abc", 0, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " field " + std::to_string(c.n));
        const std::string_view line(c.line);
        const FieldSpan f = LocateField(line, c.n);
        // The sum is checked before substr is used, because substr would quietly shorten a length
        // that runs past the end and throw on a position beyond it.
        ASSERT_LE(f.pos + f.len, line.size());
        EXPECT_EQ(line.substr(f.pos, f.len), c.expected);
        // The one-pass split finds every field up to this one where LocateField does.
        std::vector<FieldSpan> split(static_cast<size_t>(c.n) + 1);
        // The vector has one slot for each field from 0 to c.n. Slots past the last separator are
        // compared too, so they must be filled with the empty span at the line's end.
        SplitFields(line, split);
        for (int n = 0; n <= c.n; ++n) {
            EXPECT_EQ(split[n].pos, LocateField(line, n).pos) << n;
            EXPECT_EQ(split[n].len, LocateField(line, n).len) << n;
        }
    }
}

TEST(LocateField, PastTheLastSeparatorIsEmptyAtTheEnd) {
    const std::string_view line = "$PAMC,Q";
    const FieldSpan f = LocateField(line, 7);
    // An absent field sits at the end of the line rather than at 0, a position that substr still
    // accepts.
    EXPECT_EQ(f.pos, line.size());
    EXPECT_EQ(f.len, 0u);
}

struct NumberCase {
    const char* field;
    int32_t value;
    NumberError error;
};

TEST(ReadNumberField, NineDigitsAtMostSpacesReadAsZero) {
    // A space counts as the digit 0 in its place, so "1 2" is 100 + 0 + 2 = 102 and "12 " is 120.
    // Nine digits reach 999999999 at most, which fits int32_t. A rejected field also has the value
    // 0, so only the error tells it from a real zero.
    const NumberCase cases[] = {
        {"123456789", 123456789, NumberError::kNone},
        {"999999999", 999999999, NumberError::kNone},
        {"000000001", 1, NumberError::kNone},
        {"123", 123, NumberError::kNone},
        {"", 0, NumberError::kNone},
        {"         ", 0, NumberError::kNone},
        {" 12", 12, NumberError::kNone},
        {"1 2", 102, NumberError::kNone},
        {"12 ", 120, NumberError::kNone},
        {"1234567890", 0, NumberError::kTooLong},
        {"          ", 0, NumberError::kTooLong},  // length is tested before the characters
        {"12345678A0", 0, NumberError::kTooLong},
        {"-12", 0, NumberError::kNotNumeric},
        {"+12", 0, NumberError::kNotNumeric},
        {"1.5", 0, NumberError::kNotNumeric},
        {"12A", 0, NumberError::kNotNumeric},
        {"3\r", 0, NumberError::kNotNumeric},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("field '") + c.field + "'");
        // The prefix puts the tested text in field 3, and the comma after it closes the field, so
        // the "\r" of "3\r" is part of the field and makes it non-numeric.
        const std::string line = std::string("$PAMC,R,SRT,") + c.field + ",*00";
        const NumberField f = ReadNumberField(line, 3);
        EXPECT_EQ(f.error, c.error);
        EXPECT_EQ(f.value, c.value);
        EXPECT_EQ(f.ok(), c.error == NumberError::kNone);
    }
}

TEST(ReadNumberField, LastFieldRunsToTheEndOfTheLine) {
    EXPECT_EQ(ReadNumberField("$PAMC,R,SRT,42", 3).value, 42);
    EXPECT_TRUE(ReadNumberField("$PAMC", 5).ok());  // missing field reads as empty
}

}  // namespace
