/*
 * Checks that control characters and bytes that are not valid UTF-8 come out of EscapeControls as
 * \xHH, byte by byte, while printable text in any script passes unchanged.
 */
#include <gtest/gtest.h>

#include "serial/outside_text.h"

namespace {

TEST(OutsideText, ControlsAndBrokenUtf8AreEscapedTheRestKept) {
    // The fields are std::string because one input holds a NUL, which would end a C string after
    // "nul".
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/serial/by-id/usb-Ünit_海星-if00", "/dev/serial/by-id/usb-Ünit_海星-if00"},
        {"a\nb\tc\rd", "a\\x0Ab\\x09c\\x0Dd"},
        {"\x1B[2J\x7F", "\\x1B[2J\\x7F"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"csi \xC2\x9B and nel \xC2\x85", "csi \\xC2\\x9B and nel \\xC2\\x85"},  // C1 controls in UTF-8
        {"lone \x9B byte", "lone \\x9B byte"},                                  // C1 to an 8-bit terminal
        {"latin-1 \xE9t\xE9", "latin-1 \\xE9t\\xE9"},
        {"cut \xE6\xB5", "cut \\xE6\\xB5"},
        {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(EscapeControls(c.text), c.shown);
        // HasControls must be true exactly when escaping changes the text.
        EXPECT_EQ(HasControls(c.text), c.shown != c.text);
    }
}

}  // namespace
