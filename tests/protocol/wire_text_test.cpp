// Which bytes a name or a call sign may carry inside a sentence.
#include <gtest/gtest.h>

#include <string>

#include "protocol/wire_text.h"
#include "protocol/writable_fields.h"

namespace {

TEST(WireText, EveryFieldBreakerAndControlCharacterIsFoundWhereverItStands) {
    const std::string refused = std::string(kFieldBreakers) + std::string("\n\r\t\x01\x1F\x7F", 6) + std::string(1, '\0');
    for (const char c : refused) {
        for (const WritableFieldId id : {kFieldName, kFieldCallSign}) {
            SCOPED_TRACE(std::string(Writable(id).key) + " " + UnsendableName(c));
            EXPECT_TRUE(BreaksField(c));
            // Alone, after ASCII, first, and after a Chinese character (海, 0xBA 0xA3).
            const struct {
                std::string text;
                size_t at;
            } cases[] = {{std::string(1, c), 0}, {"AB" + std::string(1, c), 2}, {c + std::string("AB"), 0},
                         {"\xBA\xA3" + std::string(1, c) + "1", 2}};
            for (const auto& t : cases) {
                ASSERT_LE(t.text.size(), Writable(id).max);
                EXPECT_EQ(FirstUnsendableByte(t.text), t.at);
                EXPECT_EQ(SendablePrefix(t.text), t.text.substr(0, t.at));
            }
        }
    }
}

TEST(WireText, CodePage936TextsGoWhole) {
    const char* sendable[] = {
        "",
        "SEA STAR",
        "O'BRIEN-2 #7 (A/B.C) @;:?=<>[]_{|}\"%&+",
        "\xBA\xA3\xD0\xC7",          // 海星
        "\xA3\xAC\xA3\xAA\xA1\xAB",  // full-width comma, asterisk, tilde
        "\x81\x5C\x81\x5E\x81\x7E",  // 乗 and others whose second byte is 0x5C, 0x5E, 0x7E
        "\x80",                       // the euro sign
    };
    for (const char* text : sendable) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FirstUnsendableByte(text), std::nullopt);
        EXPECT_EQ(SendablePrefix(text), text);
    }
    // A lead byte never swallows a separator: a comma can be no second byte.
    EXPECT_EQ(FirstUnsendableByte("\x81,"), 1u);
    EXPECT_EQ(FirstUnsendableByte("A\x81"), std::nullopt);
}

TEST(WireText, MessagesNameTheCharacter) {
    EXPECT_EQ(UnsendableName(','), "','");
    EXPECT_EQ(UnsendableName('\n'), "control character 0x0A");
    EXPECT_EQ(UnsendableName('\x7F'), "control character 0x7F");
    EXPECT_EQ(UnsendableReason(','), "it separates a sentence's fields");
    EXPECT_EQ(UnsendableReason('\n'), "it ends the line");
}

}  // namespace
