#include <gtest/gtest.h>

#include "text/escaped_text.h"

namespace {

TEST(EscapedText, ControlsBrokenUtf8AndBackslashesAreEscapedTheRestKept) {
    const struct {
        std::string text;
        std::string shown;
        bool controls;  // HasControls: a backslash alone does not count
        size_t invalidAt = std::string::npos;  // FirstInvalidUtf8
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0", false},
        {"/dev/serial/by-id/usb-Ünit_海星-if00", "/dev/serial/by-id/usb-Ünit_海星-if00", false},
        {"a\nb\tc\rd", "a\\x0Ab\\x09c\\x0Dd", true},
        {"\x1B[2J\x7F", "\\x1B[2J\\x7F", true},
        {std::string("nul\0end", 7), "nul\\x00end", true},
        {"csi \xC2\x9B and nel \xC2\x85", "csi \\xC2\\x9B and nel \\xC2\\x85", true},  // C1 controls in UTF-8
        {"lone \x9B byte", "lone \\x9B byte", true, 5},                                  // C1 to an 8-bit terminal
        {"latin-1 \xE9t\xE9", "latin-1 \\xE9t\\xE9", true, 8},
        {"cut \xE6\xB5", "cut \\xE6\\xB5", true, 4},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF", true, 9},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80", true, 10},
        // A text that reads like an escape is not shown as the byte it names.
        {"typed \\x41 and \\", "typed \\x5Cx41 and \\x5C", false},
        {"A", "A", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(EscapeControls(c.text), c.shown);
        EXPECT_EQ(HasControls(c.text), c.controls);
        EXPECT_EQ(FirstInvalidUtf8(c.text), c.invalidAt);
        // A last pass over a line that quotes the text escaped leaves it as it is.
        EXPECT_EQ(EscapeControlsKeepingEscapes(c.shown), c.shown);
        EXPECT_EQ(EscapeControlsKeepingEscapes(c.text), c.text.find('\\') == std::string::npos ? c.shown : c.text);
    }
}

TEST(EscapedText, AsciiLinesAndWholeBytes) {
    std::string out;
    for (const unsigned char c : std::string_view("a \\~\x7F\x80\x1F")) AppendAsciiShown(out, c);
    EXPECT_EQ(out, "a \\x5C~\\x7F\\x80\\x1F");
    EXPECT_EQ(EscapeEveryByte("\xD6\xD0\\"), "\\xD6\\xD0\\x5C");
}

}  // namespace
